// The ways text reaches the text box, and the counters after every change.
#include <QApplication>
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QTabWidget>
#include <QtTest>
#include <sys/stat.h>

#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"

namespace quillora {

using namespace testing;

// Checks every way text enters Memo_text and what panels 1 and 2 count afterwards, on a shown
// TForm1 over a fresh FakeWorld. The ways are typing, input-method commits, deleting, undo, cut,
// paste by key or by Button1, and loading a file with Button5. The box starts with the window's
// default text, and the counters stay blank until its first change. A failed file load reports
// through the fake prompts' errors and leaves the text as it was. On the first page an unmodified
// Esc pastes the clipboard, except in the text box itself, and an open list popup takes the first
// Esc for itself.
class TextInputWindowTest : public QObject {
  Q_OBJECT

 private:
  LimitedMemo* Memo() const { return Control<LimitedMemo>(*form_, "Memo_text"); }
  // Panels 1 and 2 hold the letter and Chinese counters.
  QStringList Counters() const { return {Panel(*form_, 1), Panel(*form_, 2)}; }
  static QStringList Counted(int letters, int chinese) {
    return {QStringLiteral("字母数:%1").arg(letters), QStringLiteral("汉字数:%1").arg(chinese)};
  }
  // Focus only moves within the active window, so the window is activated first, then the test
  // waits until the focus has really moved.
  void FocusAndActivate(QWidget* widget) {
    form_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);
  }

  std::unique_ptr<FakeWorld> world_;
  std::unique_ptr<TForm1> form_;

 private slots:
  void init() {
    world_ = std::make_unique<FakeWorld>();
    // Built per test, so each starts with the default text and blank counters.
    form_ = std::make_unique<TForm1>(world_->MakeServices());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() {
    form_.reset();
    world_.reset();
  }

  void CountersStayEmptyUntilTheFirstChange() { QCOMPARE(Counters(), (QStringList{QString(), QString()})); }

  void CountersFollowEveryKindOfChange() {
    Memo()->setFocus();
    Memo()->selectAll();
    QTest::keyClicks(Memo(), QStringLiteral("Hello, "));  // typing
    // Chinese arrives through the input method.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("世界"));
    // A committed input-method string arrives as one insertion, as from a real input method.
    QApplication::sendEvent(Memo(), &commit);
    QTest::keyClicks(Memo(), QStringLiteral("!"));
    // "Hello, 世界!" counts 7: the five letters, the comma and "!", while the blank is not counted.
    QCOMPARE(Counters(), Counted(7, 2));
    QTest::keyClick(Memo(), Qt::Key_Backspace);  // deleting
    QCOMPARE(Counters(), Counted(6, 2));
    QTest::keyClick(Memo(), Qt::Key_Z, Qt::ControlModifier);  // undo
    QCOMPARE(Counters(), Counted(7, 2));
    Memo()->selectAll();
    QTest::keyClick(Memo(), Qt::Key_X, Qt::ControlModifier);  // cutting
    QCOMPARE(Counters(), Counted(0, 0));
    QApplication::clipboard()->setText(QStringLiteral("你好，世界。ABC def 123"));
    QTest::keyClick(Memo(), Qt::Key_V, Qt::ControlModifier);  // pasting
    QCOMPARE(Counters(), Counted(9, 6));
    QApplication::clipboard()->setText(QStringLiteral("é😀"));
    Click(*form_, "Button1");  // the paste button
    // Counting goes by UTF-16 units: é is one unit and the emoji a surrogate pair, so 3 count as
    // Chinese and none as letters. In the paste above, the full-width punctuation counted with the
    // Chinese and the digits with the letters.
    QCOMPARE(Counters(), Counted(0, 3));
  }

  void PasteButtonReplacesTheTextCutAtTheLimit() {
    QApplication::clipboard()->setText(QString(1500, QLatin1Char('a')));
    Click(*form_, "Button1");
    // Button1 cuts 1,500 characters to the box's 1,000.
    QCOMPARE(Memo()->ContentText(), std::u16string(1000, u'a'));
    QApplication::clipboard()->clear();
    // An empty clipboard empties the box.
    Click(*form_, "Button1");
    QCOMPARE(Memo()->ContentText(), std::u16string());
    QCOMPARE(Counters(), Counted(0, 0));
  }

  void OpenLoadsTheFileWhole() {
    const QString path = world_->FilePath(QStringLiteral("long.txt"));
    // The byte order mark is dropped and the lone LF becomes CR LF. All 4,999 x load, well past
    // the 1,000 that a paste keeps.
    WriteFile(path, "\xEF\xBB\xBF" + QByteArray(4999, 'x') + "\n\xE4\xB8\xAD");
    world_->prompts->fileAnswers = {path};
    Click(*form_, "Button5");
    QCOMPARE(Memo()->ContentText(), std::u16string(4999, u'x') + u"\r\n中");
    QCOMPARE(Counters(), Counted(4999, 1));
  }

  // The file holds the default text, so nothing changes and the counters stay blank.
  void OpeningTheSameTextChangesNothing() {
    const QString path = world_->FilePath(QStringLiteral("same.txt"));
    WriteFile(path, "欢迎使用语音合成系统");
    world_->prompts->fileAnswers = {path};
    Click(*form_, "Button5");
    QCOMPARE(Counters(), (QStringList{QString(), QString()}));
  }

  void OpeningAMissingFileReportsItAndKeepsTheText() {
    const QString path = world_->FilePath(QStringLiteral("none.txt"));
    world_->prompts->fileAnswers = {path};
    Click(*form_, "Button5");
    QCOMPARE(world_->prompts->errors,
             QStringList{QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(path)});
    QCOMPARE(Memo()->ContentText(), std::u16string(u"欢迎使用语音合成系统"));
  }

  void EscapeIsTheCancelButtonOnTheFirstPage_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<bool>("pastes");
    // Each row names the widget to focus and whether Esc there pastes the clipboard.
    QTest::newRow("the tab strip") << "qt_tabwidget_tabbar" << true;
    QTest::newRow("a button") << "Button5" << true;
    QTest::newRow("a closed list") << "ComboBox_spd" << true;
    QTest::newRow("the text box") << "Memo_text" << false;
  }
  void EscapeIsTheCancelButtonOnTheFirstPage() {
    QFETCH(QString, focus);
    QFETCH(bool, pastes);
    QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    QWidget* target = form_->findChild<QWidget*>(focus);
    FocusAndActivate(target);
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(Memo()->ContentText() == u"from the clipboard", pastes);
    // With a modifier Esc is no cancel key.
    Memo()->SetContentText(u"kept");
    FocusAndActivate(target);
    QTest::keyClick(target, Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(Memo()->ContentText(), std::u16string(u"kept"));
  }

  // The open list takes Esc to close itself; the next Esc is the cancel key.
  void EscapeClosesAnOpenListFirst() {
    QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    auto* list = Control<QComboBox>(*form_, "ComboBox_vol");
    FocusAndActivate(list);
    list->showPopup();
    // The popup is the top-level window holding the list's view.
    QWidget* popup = list->view()->window();
    QTRY_VERIFY(popup->isVisible());
    // Through the window system to the popup, as a real key arrives.
    QTest::keyClick(popup->windowHandle(), Qt::Key_Escape);
    QTRY_VERIFY(!popup->isVisible());
    QCOMPARE(Memo()->ContentText(), std::u16string(u"欢迎使用语音合成系统"));
    // The list keeps its value 5; Esc closed the popup without choosing.
    QCOMPARE(list->currentText(), QStringLiteral("5"));
    // The closed list's Esc is the window's again.
    FocusAndActivate(list);
    QTest::keyClick(list, Qt::Key_Escape);
    QCOMPARE(Memo()->ContentText(), std::u16string(u"from the clipboard"));
  }

  void OpeningInvalidUtf8AfterTheMarkReportsItAndKeepsTheText() {
    const QString path = world_->FilePath(QStringLiteral("broken.txt"));
    // After the mark, \xC3 opens a two-byte UTF-8 sequence that '(' cannot continue, so decoding
    // fails.
    WriteFile(path,
              "\xEF\xBB\xBF"
              "ab\xC3(");
    world_->prompts->fileAnswers = {path};
    Click(*form_, "Button5");
    QCOMPARE(
        world_->prompts->errors,
        QStringList{QStringLiteral("No mapping for the Unicode character exists in the target multi-byte code page.")});
    QCOMPARE(Memo()->ContentText(), std::u16string(u"欢迎使用语音合成系统"));
    // A failed load is no change, so the counters stay blank.
    QCOMPARE(Counters(), (QStringList{QString(), QString()}));
  }

  // A FIFO named .txt would block the window until something wrote to it.
  void OpeningAFifoFailsAtOnce() {
    const QString path = world_->FilePath(QStringLiteral("fifo.txt"));
    // mkfifo returns 0 on success; the pipe has no writer, so a reader waiting on it would hang.
    QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    world_->prompts->fileAnswers = {path};
    Click(*form_, "Button5");
    QCOMPARE(world_->prompts->errors,
             QStringList{QStringLiteral("Cannot open file \"%1\". Invalid argument.").arg(path)});
    QCOMPARE(Memo()->ContentText(), std::u16string(u"欢迎使用语音合成系统"));
  }

  void EscapeOnAnotherPageDoesNothing() {
    QApplication::clipboard()->setText(QStringLiteral("from the clipboard"));
    // Page 1 holds Button3; Esc there leaves the text alone.
    Control<QTabWidget>(*form_, "PageControl1")->setCurrentIndex(1);
    QWidget* button = Control(*form_, "Button3");
    FocusAndActivate(button);
    QTest::keyClick(button, Qt::Key_Escape);
    QCOMPARE(Memo()->ContentText(), std::u16string(u"欢迎使用语音合成系统"));
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::TextInputWindowTest)
#include "TextInputWindowTest.moc"
