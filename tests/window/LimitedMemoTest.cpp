// The text box's user limit, its content form and its keys, driven through
// the events the platform delivers.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QPlainTextDocumentLayout>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include "platform/error/UserFacingError.h"
#include "ui/LimitedMemo.h"

namespace quillora {

namespace {

std::u16string Xs(std::size_t count) { return std::u16string(count, u'x'); }

QString ToQString(const std::u16string& text) { return QString::fromStdU16String(text); }

// A box holding `content`, the cursor at its end.
void Place(LimitedMemo& memo, const std::u16string& content) {
  memo.setContentText(content);
  memo.moveCursor(QTextCursor::End);
}

// Selects the last `count` places of the box.
void SelectLast(LimitedMemo& memo, int count) {
  QTextCursor cursor = memo.textCursor();
  cursor.movePosition(QTextCursor::End);
  cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, count);
  memo.setTextCursor(cursor);
}

// Selects from `start` to `end`, places in the box.
void Select(LimitedMemo& memo, int start, int end) {
  QTextCursor cursor = memo.textCursor();
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  memo.setTextCursor(cursor);
}

// Whether the box's kept counts are those of its content as it is now.
bool CountsAreCurrent(const LimitedMemo& memo) {
  const TextCounts kept = memo.contentCounts();
  const TextCounts counted = CountCharacters(memo.contentText());
  return kept.letters == counted.letters && kept.chinese == counted.chinese;
}

}  // namespace

class LimitedMemoTest : public QObject {
  Q_OBJECT

 private slots:
  void typingStopsAtTheLimit();
  void typingOverASelectionUsesItsRoom();
  void typingIntoProgramTextBeyondTheLimitIsRefused();
  void aLineBreakTakesTwo();
  void shiftEnterTypesAPlainBreak();
  void pasteInsertsWhatFits_data();
  void pasteInsertsWhatFits();
  void everyPasteKeyIsBound_data();
  void everyPasteKeyIsBound();
  void pasteLimitedCutsAtTheCursor();
  void aDropIsCut();
  void anInputMethodCommitIsCut_data();
  void anInputMethodCommitIsCut();
  void programTextIsPlacedWhole();
  void programTextBeyondCapacityIsRefused();
  void contentCountsLeaveBreaksOut();
  void contentCountsFollowEveryEdit();
  void escStaysInTheBox();
};

void LimitedMemoTest::typingStopsAtTheLimit() {
  LimitedMemo memo;
  Place(memo, Xs(999));
  QSignalSpy changes(&memo, &QPlainTextEdit::textChanged);
  QTest::keyClicks(&memo, "ab");
  QCOMPARE(memo.contentText(), Xs(999) + u"a");
  QCOMPARE(changes.count(), 1);  // the refused key changes nothing
}

void LimitedMemoTest::typingOverASelectionUsesItsRoom() {
  LimitedMemo memo;
  Place(memo, Xs(1000));
  SelectLast(memo, 3);
  QTest::keyClicks(&memo, "abcd");
  QCOMPARE(memo.contentText(), Xs(997) + u"abc");
}

void LimitedMemoTest::typingIntoProgramTextBeyondTheLimitIsRefused() {
  LimitedMemo memo;
  Place(memo, Xs(1200));
  SelectLast(memo, 5);
  QTest::keyClicks(&memo, "a");
  QCOMPARE(memo.contentText(), Xs(1200));
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QCOMPARE(memo.contentText(), Xs(1195));
}

void LimitedMemoTest::aLineBreakTakesTwo() {
  LimitedMemo memo;
  Place(memo, Xs(999));
  QTest::keyClick(&memo, Qt::Key_Return);
  QCOMPARE(memo.contentText(), Xs(999));
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QTest::keyClick(&memo, Qt::Key_Return);
  QCOMPARE(memo.contentText(), Xs(998) + u"\r\n");
  QCOMPARE(memo.blockCount(), 2);
}

void LimitedMemoTest::shiftEnterTypesAPlainBreak() {
  LimitedMemo memo;
  Place(memo, u"a");
  QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(&memo, "b");
  QCOMPARE(memo.contentText(), u"a\r\nb");
}

// Each row: the content before, how many places at its end are selected (a
// break is one place in the box), the clipboard's text, and the content after
// a Ctrl+V.
void LimitedMemoTest::pasteInsertsWhatFits_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("selected");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("after");
  const QString x998 = ToQString(Xs(998));
  QTest::newRow("1500 into an empty box") << QString() << 0 << QString(1500, u'p') << QString(1000, u'p');
  QTest::newRow("a break needs two units") << x998 << 0 << "a\nb" << x998 + "a";
  QTest::newRow("a break fits in the last two") << x998 << 0 << "\r\nb" << x998 + "\r\n";
  QTest::newRow("a lone CR is a break") << x998 + "x" << 0 << "\rb" << x998 + "x";
  QTest::newRow("a surrogate pair is not cut") << x998 + "x" << 0 << QString::fromUtf16(u"\U0001F600") << x998 + "x";
  QTest::newRow("a surrogate pair takes two") << x998 << 0 << QString::fromUtf16(u"\U0001F600z")
                                              << x998 + QString::fromUtf16(u"\U0001F600");
  QTest::newRow("the selection is freed first") << ToQString(Xs(1000)) << 10 << QString(15, u'p')
                                                << ToQString(Xs(990)) + QString(10, u'p');
  QTest::newRow("a selected break frees two") << x998 + "\r\n" << 1 << "abc" << x998 + "ab";
  QTest::newRow("a full box takes nothing") << ToQString(Xs(1000)) << 0 << "p" << ToQString(Xs(1000));
}

void LimitedMemoTest::pasteInsertsWhatFits() {
  QFETCH(QString, before);
  QFETCH(int, selected);
  QFETCH(QString, pasted);
  QFETCH(QString, after);
  LimitedMemo memo;
  Place(memo, before.toStdU16String());
  if (selected > 0) SelectLast(memo, selected);
  QApplication::clipboard()->setText(pasted);
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(ToQString(memo.contentText()), after);
}

void LimitedMemoTest::everyPasteKeyIsBound_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
  QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
}

void LimitedMemoTest::everyPasteKeyIsBound() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  LimitedMemo memo;
  Place(memo, Xs(995));
  QApplication::clipboard()->setText("0123456789");
  QTest::keyClick(&memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  QCOMPARE(memo.contentText(), Xs(995) + u"01234");
}

void LimitedMemoTest::pasteLimitedCutsAtTheCursor() {
  LimitedMemo memo;
  Place(memo, Xs(996));
  memo.moveCursor(QTextCursor::Start);
  memo.pasteLimited(u"你好世界!");
  QCOMPARE(memo.contentText(), u"你好世界" + Xs(996));
}

void LimitedMemoTest::aDropIsCut() {
  LimitedMemo memo;
  memo.resize(400, 200);
  Place(memo, Xs(990));
  QMimeData dragged;
  dragged.setText("0123456789ABCDEF");
  // A drop is delivered only after its drag has entered.
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &enter);
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &drop);
  QCOMPARE(memo.contentText(), u"0123456789" + Xs(990));
}

void LimitedMemoTest::anInputMethodCommitIsCut_data() {
  QTest::addColumn<int>("replaced");
  QTest::addColumn<QString>("after");
  QTest::newRow("at the cursor") << 0 << ToQString(Xs(998)) + "你好";
  QTest::newRow("over the replaced units") << 2 << ToQString(Xs(996)) + "你好世界";
}

void LimitedMemoTest::anInputMethodCommitIsCut() {
  QFETCH(int, replaced);
  QFETCH(QString, after);
  LimitedMemo memo;
  Place(memo, Xs(998));
  QInputMethodEvent commit;
  commit.setCommitString("你好世界!", -replaced, replaced);
  QApplication::sendEvent(&memo, &commit);
  QCOMPARE(ToQString(memo.contentText()), after);
}

void LimitedMemoTest::programTextIsPlacedWhole() {
  LimitedMemo memo;
  QSignalSpy changes(&memo, &QPlainTextEdit::textChanged);
  std::u16string text;
  while (text.size() < 5000) text += u"汉字 and letters\r\n";
  memo.setContentText(text);
  QCOMPARE(memo.contentText(), text);
  QCOMPARE(memo.blockCount(), int(text.size() / 16) + 1);
  QVERIFY(changes.count() > 0);

  memo.setContentText(u"a\r\n\r\nb\u00A0\u2028c");
  QCOMPARE(memo.blockCount(), 3);
  QCOMPARE(memo.contentText(), u"a\r\n\r\nb\u00A0\u2028c");  // kept as placed, no blank or break made of them
}

void LimitedMemoTest::programTextBeyondCapacityIsRefused() {
  LimitedMemo memo;
  Place(memo, u"kept\r\ntext");
  QSignalSpy changes(&memo, &QPlainTextEdit::textChanged);
  try {
    memo.setContentText(std::u16string(LimitedMemo::kCapacity + 1, u'x'));
    QFAIL("no error");
  } catch (const UserFacingError& error) {
    QCOMPARE(error.message(), u"Text exceeds memo capacity");
  }
  QCOMPARE(memo.contentText(), u"kept\r\ntext");
  QCOMPARE(changes.count(), 0);
}

void LimitedMemoTest::contentCountsLeaveBreaksOut() {
  LimitedMemo memo;
  TextCounts counts = memo.contentCounts();
  QCOMPARE(counts.letters, 0u);
  QCOMPARE(counts.chinese, 0u);

  Place(memo, u"Hello, 世界!\r\n\r\n你好\U0001F600");
  QTest::keyClick(&memo, Qt::Key_Return);
  QTest::keyClicks(&memo, "ab");
  counts = memo.contentCounts();
  QCOMPARE(counts.letters, 9u);
  QCOMPARE(counts.chinese, 6u);
}

// The counts are kept as the box changes; each step is checked against a count
// of the whole content, so a paragraph left out of a recount shows.
void LimitedMemoTest::contentCountsFollowEveryEdit() {
  // Documents of their own, which outlive the box that shows them.
  QTextDocument first;
  QTextDocument second;
  for (QTextDocument* document : {&first, &second}) {
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
  }
  first.setPlainText(QStringLiteral("其他 doc\nline"));
  second.setPlainText(QStringLiteral("second, 第二个"));
  LimitedMemo memo;
  QVERIFY(CountsAreCurrent(memo));
  Place(memo, u"abc 汉字\r\nline two\r\n第三 line\r\nlast");
  QVERIFY2(CountsAreCurrent(memo), "placed");

  memo.setFocus();
  QTextCursor cursor = memo.textCursor();
  cursor.setPosition(2);
  memo.setTextCursor(cursor);
  QTest::keyClicks(&memo, QStringLiteral("X!"));
  QVERIFY2(CountsAreCurrent(memo), "typed in the middle of a block");

  Select(memo, 5, 20);  // from the first block into the third
  QTest::keyClick(&memo, Qt::Key_Delete);
  QVERIFY2(CountsAreCurrent(memo), "deleted across blocks");

  QApplication::clipboard()->setText(QStringLiteral("p1 甲\nq2 乙乙\r\n\nr3"));
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  QVERIFY2(CountsAreCurrent(memo), "pasted lines");

  memo.undo();
  QVERIFY2(CountsAreCurrent(memo), "first undo");
  memo.undo();
  QVERIFY2(CountsAreCurrent(memo), "second undo");
  memo.redo();
  QVERIFY2(CountsAreCurrent(memo), "redo");

  memo.setContentText(u"新的 text\r\n\r\nmore\u2028字");
  QVERIFY2(CountsAreCurrent(memo), "program text placed");

  memo.clear();
  QVERIFY2(CountsAreCurrent(memo), "cleared");
  QTest::keyClicks(&memo, QStringLiteral("ab"));
  QVERIFY2(CountsAreCurrent(memo), "typed after the clear");

  memo.setDocument(&first);  // the box's own document goes with this
  QVERIFY2(CountsAreCurrent(memo), "document replaced");
  memo.setDocument(&second);  // while the one it replaces stays
  QVERIFY2(CountsAreCurrent(memo), "document replaced again");
  first.setPlainText(QStringLiteral("不再显示"));
  memo.moveCursor(QTextCursor::End);
  QTest::keyClick(&memo, Qt::Key_Return);
  memo.pasteLimited(u"c字");
  QVERIFY2(CountsAreCurrent(memo), "typed into the document shown");
}

void LimitedMemoTest::escStaysInTheBox() {
  QWidget window;
  auto* memo = new LimitedMemo(&window);
  auto* button = new QPushButton("button", &window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(memo);
  layout->addWidget(button);
  int cancels = 0;
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  connect(cancel, &QShortcut::activated, [&cancels] { ++cancels; });
  window.show();
  QVERIFY(QTest::qWaitForWindowActive(&window));
  Place(*memo, u"text");

  button->setFocus();
  QTest::keyClick(button, Qt::Key_Escape);
  QCOMPARE(cancels, 1);  // the shortcut is live

  memo->setFocus();
  QTest::keyClick(memo, Qt::Key_Escape);
  QCOMPARE(cancels, 1);
  QCOMPARE(memo->contentText(), u"text");
}

}  // namespace quillora

QTEST_MAIN(quillora::LimitedMemoTest)
#include "LimitedMemoTest.moc"
