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
  // SetContentText is not held to the typing limit, so a test can start from any length, up to
  // 1200 units in these tests. The cursor then moves to the end so that typed keys and pastes
  // append.
  memo.SetContentText(content);
  memo.moveCursor(QTextCursor::End);
}

// Selects the last `count` places of the box.
void SelectLast(LimitedMemo& memo, int count) {
  QTextCursor cursor = memo.textCursor();
  cursor.movePosition(QTextCursor::End);
  // Each Left step crosses one cursor position, and a \r\n break is one position in the box though
  // it counts as two units. So count is in positions, not units.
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
  // ContentCounts returns totals kept as the box changes, while CountCharacters recounts the whole
  // ContentText now; only letters and chinese are compared.
  const TextCounts kept = memo.ContentCounts();
  const TextCounts counted = CountCharacters(memo.ContentText());
  return kept.letters == counted.letters && kept.chinese == counted.chinese;
}

}  // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies rows that its
// namesake runs once each.
class LimitedMemoTest : public QObject {
  Q_OBJECT

 private slots:
  void TypingStopsAtTheLimit();
  void TypingOverASelectionUsesItsRoom();
  void TypingIntoProgramTextBeyondTheLimitIsRefused();
  void ALineBreakTakesTwo();
  void ShiftEnterTypesAPlainBreak();
  void PasteInsertsWhatFits_data();
  void PasteInsertsWhatFits();
  void EveryPasteKeyIsBound_data();
  void EveryPasteKeyIsBound();
  void PasteLimitedCutsAtTheCursor();
  void ADropIsCut();
  void AnInputMethodCommitIsCut_data();
  void AnInputMethodCommitIsCut();
  void ProgramTextIsPlacedWhole();
  void ProgramTextBeyondCapacityIsRefused();
  void ContentCountsLeaveBreaksOut();
  void ContentCountsFollowEveryEdit();
  void EscStaysInTheBox();
};

void LimitedMemoTest::TypingStopsAtTheLimit() {
  LimitedMemo memo;
  Place(memo, Xs(999));
  QSignalSpy changes(&memo, &QPlainTextEdit::textChanged);
  // With 999 of 1000 units used, "a" takes the last one and "b" is refused before it reaches the
  // document, so only one change is signalled.
  QTest::keyClicks(&memo, "ab");
  QCOMPARE(memo.ContentText(), Xs(999) + u"a");
  QCOMPARE(changes.count(), 1);  // the refused key changes nothing
}

void LimitedMemoTest::TypingOverASelectionUsesItsRoom() {
  LimitedMemo memo;
  Place(memo, Xs(1000));
  SelectLast(memo, 3);
  // The first key replaces the 3 selected units with one, leaving 998. Then "b" and "c" bring it
  // to 1000 and "d" is refused, hence 997 x's then "abc".
  QTest::keyClicks(&memo, "abcd");
  QCOMPARE(memo.ContentText(), Xs(997) + u"abc");
}

void LimitedMemoTest::TypingIntoProgramTextBeyondTheLimitIsRefused() {
  LimitedMemo memo;
  Place(memo, Xs(1200));
  SelectLast(memo, 5);
  // Replacing 5 of 1200 with "a" would leave 1196, still over the limit, so the key is refused. A
  // deletion shrinks the content and is let through.
  QTest::keyClicks(&memo, "a");
  QCOMPARE(memo.ContentText(), Xs(1200));
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QCOMPARE(memo.ContentText(), Xs(1195));
}

void LimitedMemoTest::ALineBreakTakesTwo() {
  LimitedMemo memo;
  Place(memo, Xs(999));
  // The break counts two units, so 999 + 2 = 1001 is refused; after Backspace, 998 + 2 lands on
  // exactly 1000.
  QTest::keyClick(&memo, Qt::Key_Return);
  QCOMPARE(memo.ContentText(), Xs(999));
  QTest::keyClick(&memo, Qt::Key_Backspace);
  QTest::keyClick(&memo, Qt::Key_Return);
  QCOMPARE(memo.ContentText(), Xs(998) + u"\r\n");
  QCOMPARE(memo.blockCount(), 2);
}

void LimitedMemoTest::ShiftEnterTypesAPlainBreak() {
  LimitedMemo memo;
  Place(memo, u"a");
  // Shift+Return comes out in the content as the same \r\n break as Return, with the following "b"
  // after it.
  QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(&memo, "b");
  QCOMPARE(memo.ContentText(), u"a\r\nb");
}

// Each row: the content before, how many places at its end are selected (a
// break is one place in the box), the clipboard's text, and the content after
// a Ctrl+V.
void LimitedMemoTest::PasteInsertsWhatFits_data() {
  QTest::addColumn<QString>("before");
  QTest::addColumn<int>("selected");
  QTest::addColumn<QString>("pasted");
  QTest::addColumn<QString>("after");
  const QString x998 = ToQString(Xs(998));
  // From an empty box only the first 1000 of 1500 units fit.
  QTest::newRow("1500 into an empty box") << QString() << 0 << QString(1500, u'p') << QString(1000, u'p');
  // The cut is at the first unit that does not fit: "a" makes 999 and the break would make 1001.
  // So "b" is dropped with it, though "b" alone would fit.
  QTest::newRow("a break needs two units") << x998 << 0 << "a\nb" << x998 + "a";
  QTest::newRow("a break fits in the last two") << x998 << 0 << "\r\nb" << x998 + "\r\n";
  // A lone \r counts as a two-unit break, so with 999 used nothing of "\rb" goes in.
  QTest::newRow("a lone CR is a break") << x998 + "x" << 0 << "\rb" << x998 + "x";
  // The emoji is two UTF-16 units, so with one unit free it is left out whole rather than split.
  QTest::newRow("a surrogate pair is not cut") << x998 + "x" << 0 << QString::fromUtf16(u"\U0001F600") << x998 + "x";
  QTest::newRow("a surrogate pair takes two")
      << x998 << 0 << QString::fromUtf16(u"\U0001F600z") << x998 + QString::fromUtf16(u"\U0001F600");
  // Ten selected units are freed before the paste is measured, so ten of the fifteen fit.
  QTest::newRow("the selection is freed first")
      << ToQString(Xs(1000)) << 10 << QString(15, u'p') << ToQString(Xs(990)) + QString(10, u'p');
  // The one selected place is the \r\n break, worth two units, so two letters of "abc" fit.
  QTest::newRow("a selected break frees two") << x998 + "\r\n" << 1 << "abc" << x998 + "ab";
  QTest::newRow("a full box takes nothing") << ToQString(Xs(1000)) << 0 << "p" << ToQString(Xs(1000));
}

void LimitedMemoTest::PasteInsertsWhatFits() {
  QFETCH(QString, before);
  QFETCH(int, selected);
  QFETCH(QString, pasted);
  QFETCH(QString, after);
  LimitedMemo memo;
  Place(memo, before.toStdU16String());
  if (selected > 0) SelectLast(memo, selected);
  // The key pastes from the system clipboard, so each row sets it before the press.
  QApplication::clipboard()->setText(pasted);
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  QCOMPARE(ToQString(memo.ContentText()), after);
}

void LimitedMemoTest::EveryPasteKeyIsBound_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<int>("modifiers");
  QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier);
  QTest::newRow("Shift+Insert") << int(Qt::Key_Insert) << int(Qt::ShiftModifier);
}

void LimitedMemoTest::EveryPasteKeyIsBound() {
  QFETCH(int, key);
  QFETCH(int, modifiers);
  LimitedMemo memo;
  Place(memo, Xs(995));
  QApplication::clipboard()->setText("0123456789");
  QTest::keyClick(&memo, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
  // Both keys reach the limited paste: 995 plus 5 of the ten digits fills the 1000.
  QCOMPARE(memo.ContentText(), Xs(995) + u"01234");
}

void LimitedMemoTest::PasteLimitedCutsAtTheCursor() {
  LimitedMemo memo;
  Place(memo, Xs(996));
  memo.moveCursor(QTextCursor::Start);
  // Each Chinese character is one unit, so four fit in the room of 4 and "!" is cut. The text goes
  // in at the cursor, ahead of the x's.
  memo.PasteLimited(u"你好世界!");
  QCOMPARE(memo.ContentText(), u"你好世界" + Xs(996));
}

void LimitedMemoTest::ADropIsCut() {
  LimitedMemo memo;
  // The box is sized so the drop point lies in its viewport. At (1,1) the cursor lands at the
  // start, so the ten digits that fit go before the x's.
  memo.resize(400, 200);
  Place(memo, Xs(990));
  QMimeData dragged;
  dragged.setText("0123456789ABCDEF");
  // A drop is delivered only after its drag has entered.
  QDragEnterEvent enter(QPoint(1, 1), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &enter);
  QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(memo.viewport(), &drop);
  QCOMPARE(memo.ContentText(), u"0123456789" + Xs(990));
}

void LimitedMemoTest::AnInputMethodCommitIsCut_data() {
  QTest::addColumn<int>("replaced");
  QTest::addColumn<QString>("after");
  QTest::newRow("at the cursor") << 0 << ToQString(Xs(998)) + "你好";
  QTest::newRow("over the replaced units") << 2 << ToQString(Xs(996)) + "你好世界";
}

void LimitedMemoTest::AnInputMethodCommitIsCut() {
  QFETCH(int, replaced);
  QFETCH(QString, after);
  LimitedMemo memo;
  Place(memo, Xs(998));
  QInputMethodEvent commit;
  // The negative start and the length make the commit replace that many units just before the
  // cursor. With 0 replaced the room is 2; with 2 replaced it is 4.
  commit.setCommitString("你好世界!", -replaced, replaced);
  QApplication::sendEvent(&memo, &commit);
  QCOMPARE(ToQString(memo.ContentText()), after);
}

void LimitedMemoTest::ProgramTextIsPlacedWhole() {
  LimitedMemo memo;
  QSignalSpy changes(&memo, &QPlainTextEdit::textChanged);
  std::u16string text;
  while (text.size() < 5000) text += u"汉字 and letters\r\n";
  memo.SetContentText(text);
  QCOMPARE(memo.ContentText(), text);
  // The 313 breaks make 314 blocks, the last one empty after the final break: 5008 / 16 + 1.
  QCOMPARE(memo.blockCount(), int(text.size() / 16) + 1);
  QVERIFY(changes.count() > 0);

  memo.SetContentText(u"a\r\n\r\nb\u00A0\u2028c");
  QCOMPARE(memo.blockCount(), 3);
  QCOMPARE(memo.ContentText(), u"a\r\n\r\nb\u00A0\u2028c");  // kept as placed, no blank or break made of them
}

void LimitedMemoTest::ProgramTextBeyondCapacityIsRefused() {
  LimitedMemo memo;
  Place(memo, u"kept\r\ntext");
  QSignalSpy changes(&memo, &QPlainTextEdit::textChanged);
  try {
    // The capacity check comes before the document is touched, so the old text stays and no change
    // is signalled.
    memo.SetContentText(std::u16string(LimitedMemo::kCapacity + 1, u'x'));
    QFAIL("no error");
  } catch (const UserFacingError& error) {
    QCOMPARE(error.message(), u"Text exceeds memo capacity");
  }
  QCOMPARE(memo.ContentText(), u"kept\r\ntext");
  QCOMPARE(changes.count(), 0);
}

void LimitedMemoTest::ContentCountsLeaveBreaksOut() {
  LimitedMemo memo;
  TextCounts counts = memo.ContentCounts();
  QCOMPARE(counts.letters, 0u);
  QCOMPARE(counts.chinese, 0u);

  Place(memo, u"Hello, 世界!\r\n\r\n你好\U0001F600");
  // The typed break, like the two placed ones, adds nothing to either count.
  QTest::keyClick(&memo, Qt::Key_Return);
  QTest::keyClicks(&memo, "ab");
  counts = memo.ContentCounts();
  QCOMPARE(counts.letters, 9u);
  QCOMPARE(counts.chinese, 6u);
}

// The counts are kept as the box changes; each step is checked against a count
// of the whole content, so a paragraph left out of a recount shows.
void LimitedMemoTest::ContentCountsFollowEveryEdit() {
  // Documents of their own, which outlive the box that shows them.
  QTextDocument first;
  QTextDocument second;
  // QPlainTextEdit accepts only documents with a plain text layout, so each one gets a layout
  // before it is shown.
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
  // Position 2 is inside "abc", so the insert changes one block without adding any.
  cursor.setPosition(2);
  memo.setTextCursor(cursor);
  QTest::keyClicks(&memo, QStringLiteral("X!"));
  QVERIFY2(CountsAreCurrent(memo), "typed in the middle of a block");

  Select(memo, 5, 20);  // from the first block into the third
  QTest::keyClick(&memo, Qt::Key_Delete);
  QVERIFY2(CountsAreCurrent(memo), "deleted across blocks");

  // The pasted text mixes \n, \r\n and an empty line, so several blocks appear at once.
  QApplication::clipboard()->setText(QStringLiteral("p1 甲\nq2 乙乙\r\n\nr3"));
  QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
  QVERIFY2(CountsAreCurrent(memo), "pasted lines");

  // The first undo removes the pasted lines and the second brings back the deleted span; each
  // changes several blocks.
  memo.undo();
  QVERIFY2(CountsAreCurrent(memo), "first undo");
  memo.undo();
  QVERIFY2(CountsAreCurrent(memo), "second undo");
  memo.redo();
  QVERIFY2(CountsAreCurrent(memo), "redo");

  memo.SetContentText(u"新的 text\r\n\r\nmore\u2028字");
  QVERIFY2(CountsAreCurrent(memo), "program text placed");

  memo.clear();
  QVERIFY2(CountsAreCurrent(memo), "cleared");
  QTest::keyClicks(&memo, QStringLiteral("ab"));
  QVERIFY2(CountsAreCurrent(memo), "typed after the clear");

  memo.setDocument(&first);  // the box's own document goes with this
  QVERIFY2(CountsAreCurrent(memo), "document replaced");
  memo.setDocument(&second);  // while the one it replaces stays
  QVERIFY2(CountsAreCurrent(memo), "document replaced again");
  // The first document is no longer shown, so its change must leave the box's counts alone; the
  // last check bears this out after the edit in the second.
  first.setPlainText(QStringLiteral("不再显示"));
  memo.moveCursor(QTextCursor::End);
  QTest::keyClick(&memo, Qt::Key_Return);
  memo.PasteLimited(u"c字");
  QVERIFY2(CountsAreCurrent(memo), "typed into the document shown");
}

void LimitedMemoTest::EscStaysInTheBox() {
  QWidget window;
  auto* memo = new LimitedMemo(&window);
  auto* button = new QPushButton("button", &window);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(memo);
  layout->addWidget(button);
  int cancels = 0;
  // The shortcut belongs to the window, so Escape reaches it from any child that does not take the
  // key itself.
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  connect(cancel, &QShortcut::activated, [&cancels] { ++cancels; });
  window.show();
  // Window shortcuts fire only while their window is active, so the test waits for that first.
  QVERIFY(QTest::qWaitForWindowActive(&window));
  Place(*memo, u"text");

  button->setFocus();
  QTest::keyClick(button, Qt::Key_Escape);
  QCOMPARE(cancels, 1);  // the shortcut is live

  memo->setFocus();
  // The box takes Escape itself, so the shortcut does not run and the text stays as it was.
  QTest::keyClick(memo, Qt::Key_Escape);
  QCOMPARE(cancels, 1);
  QCOMPARE(memo->ContentText(), u"text");
}

}  // namespace quillora

// QTEST_MAIN builds a QApplication, which the widgets and the clipboard need, and then runs the
// slots.
QTEST_MAIN(quillora::LimitedMemoTest)
#include "LimitedMemoTest.moc"
