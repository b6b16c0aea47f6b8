// Qt's own texts as the program installs them: on a Chinese desktop the open
// dialog of 打开TXT, the save dialog of 导出MP3, the message boxes and each text
// box's menu show no English word; without the translation they stay English,
// and still come up and go as before.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <set>

#include "app/Application.h"
#include "app/QtTranslation.h"
#include "tests/support/sound/Mp3Frames.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"
#include "ui/Prompts.h"
#include "ui/StandardError.h"

namespace quillora {

using namespace testing;

namespace {

// The words of Latin letters in a text as it is shown: without the marks of
// its access keys ("&Open", "打开(&O)"), and without a menu entry's shortcut,
// which names the keys as the keyboard prints them ("Ctrl+Z").
QStringList LatinWords(const QString& text) {
  QString shown = text.section(QLatin1Char('\t'), 0, 0);
  shown.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&(?=.)")));
  QStringList words;
  for (const auto& match : QRegularExpression(QStringLiteral("[A-Za-z][A-Za-z0-9]+")).globalMatch(shown)) {
    words << match.captured();
  }
  return words;
}

// What an item view shows: its header's titles and each row's columns under
// its root.
void AddItemTexts(const QAbstractItemView& view, QStringList& texts) {
  const QAbstractItemModel* model = view.model();
  if (model == nullptr) return;
  for (int column = 0; column < model->columnCount(view.rootIndex()); ++column) {
    texts << model->headerData(column, Qt::Horizontal).toString();
    for (int row = 0; row < model->rowCount(view.rootIndex()); ++row) {
      texts << model->index(row, column, view.rootIndex()).data().toString();
    }
  }
}

void AddMenuTexts(const QMenu& menu, QStringList& texts) {
  texts << menu.title();
  for (const QAction* action : menu.actions()) {
    if (action->isSeparator()) continue;
    texts << action->text();
    if (action->menu() != nullptr) AddMenuTexts(*action->menu(), texts);
  }
}

// Every text a window shows, or shows at a hover or a click: its caption,
// labels, buttons, tips, lists, item views (the file dialog's two views, one
// a click away), and the actions of its menus.
QStringList TextsOf(QWidget& window) {
  QStringList texts{window.windowTitle()};
  if (auto* menu = qobject_cast<QMenu*>(&window)) AddMenuTexts(*menu, texts);
  QList<QWidget*> widgets = window.findChildren<QWidget*>();
  widgets << &window;
  for (QWidget* widget : widgets) {
    if (auto* view = qobject_cast<QAbstractItemView*>(widget)) AddItemTexts(*view, texts);
    if (!widget->isVisible()) continue;
    texts << widget->toolTip();
    if (auto* label = qobject_cast<QLabel*>(widget)) texts << label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts << button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) texts << edit->text() << edit->placeholderText();
    if (auto* list = qobject_cast<QComboBox*>(widget)) {
      for (int item = 0; item < list->count(); ++item) texts << list->itemText(item);
    }
  }
  for (const QAction* action : window.findChildren<QAction*>()) texts << action->text() << action->toolTip();
  texts.removeAll(QString());
  return texts;
}

// Runs the action, which brings up a modal window and waits in it, or a popup;
// once that window is up and its folder listed, reads its texts and closes it.
QStringList TextsShownWhile(const std::function<void()>& action) {
  QStringList texts;
  bool seen = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    QWidget* shown = QApplication::activePopupWidget();
    if (shown == nullptr) shown = QApplication::activeModalWidget();
    if (shown == nullptr || seen) return;
    seen = true;
    if (auto* dialog = qobject_cast<QFileDialog*>(shown)) {
      auto* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
      if (!QTest::qWaitFor([view] { return view->model()->rowCount(view->rootIndex()) > 0; })) {
        qWarning("the folder was not listed");
      }
    }
    texts = TextsOf(*shown);
    shown->close();
  });
  poll.start(20);
  action();
  if (!QTest::qWaitFor([&seen] { return seen; })) qWarning("nothing came up");
  return texts;
}

// Opens a text box's menu as a right click in it does.
void OpenContextMenu(QWidget& box) {
  auto* plain = qobject_cast<QPlainTextEdit*>(&box);
  QWidget* target = plain != nullptr ? plain->viewport() : &box;
  const QPoint inside(5, 5);
  QContextMenuEvent event(QContextMenuEvent::Mouse, inside, target->mapToGlobal(inside));
  QApplication::sendEvent(target, &event);
}

}  // namespace

class QtTextsWindowTest : public QObject {
  Q_OBJECT

 private:
  // The user's folder, whose file and folder are named in Chinese, where every
  // dialog starts.
  QTemporaryDir userFolder_;
  QTemporaryDir noTranslation_;
  std::unique_ptr<FakeWorld> world_;
  std::unique_ptr<wire::FakeService> synthesis_;
  std::unique_ptr<QTranslator> qtTexts_;

  std::unique_ptr<TForm1> Open() {
    Services services = world_->MakeServices();
    services.prompts = std::make_shared<QtPrompts>();
    auto form = std::make_unique<TForm1>(std::move(services));
    form->show();
    return form;
  }

  // The English words among the texts, but those of file names and the
  // program's own "TXT" and "MP3".
  QStringList EnglishWords(const QStringList& texts) const {
    std::set<QString> ours{QStringLiteral("txt"), QStringLiteral("mp3")};
    for (const QString& path : {userFolder_.path(), QDir::homePath()}) {
      for (const QString& word : LatinWords(path)) ours.insert(word.toLower());
    }
    QStringList english;
    for (const QString& text : texts) {
      for (const QString& word : LatinWords(text)) {
        if (ours.count(word.toLower()) == 0) english << word;
      }
    }
    english.removeDuplicates();
    return english;
  }

  void CompareEnglish(const QStringList& texts) {
    QFETCH(bool, translated);
    QVERIFY2(!texts.isEmpty(), "nothing shown");
    const QStringList english = EnglishWords(texts);
    if (translated) {
      QVERIFY2(english.isEmpty(), qPrintable(english.join(QStringLiteral(", ")) + QStringLiteral(" in: ") +
                                             texts.join(QStringLiteral(" | "))));
    } else {
      QVERIFY2(!english.isEmpty(), qPrintable(texts.join(QStringLiteral(" | "))));
    }
  }

 private slots:
  void initTestCase() {
    QVERIFY(QDir(userFolder_.path()).mkdir(QStringLiteral("文稿")));
    WriteFile(userFolder_.filePath(QStringLiteral("故事.txt")), "你好");
    QVERIFY(QDir::setCurrent(userFolder_.path()));
  }

  void init() {
    QFETCH(bool, translated);
    qtTexts_ = InstallQtTranslation(translated ? QtTranslationFolder() : noTranslation_.path());
    QCOMPARE(qtTexts_ != nullptr, translated);
    world_ = std::make_unique<FakeWorld>();
  }
  void cleanup() {
    synthesis_.reset();
    world_.reset();
    qtTexts_.reset();
  }

  void OpenDialog_data() {
    QTest::addColumn<bool>("translated");
    QTest::newRow("Qt's translation") << true;
    QTest::newRow("no translation") << false;
  }
  void OpenDialog() {
    const auto form = Open();
    CompareEnglish(TextsShownWhile([&] { Click(*form, "Button5"); }));
  }

  void SaveDialog_data() { OpenDialog_data(); }
  void SaveDialog() {
    synthesis_ = std::make_unique<wire::FakeService>(
        wire::ServiceSettings{},
        wire::ReplyScript{HttpReply("200 OK", "audio/mp3",
                                    std::string("ID3\x03\x00\x00\x00\x00\x00\x00", 10) + Frame(kMpeg1Layer3Stereo))});
    world_->endpointOfSynthesis = synthesis_->Address();
    world_->tls = synthesis_->Trust();
    const auto form = Open();
    Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral("tok"));
    Control<LimitedMemo>(*form, "Memo_text")->SetContentText(u"你好");
    Click(*form, "Button2");
    QVERIFY(!form->CurrentAudioName().empty());
    CompareEnglish(TextsShownWhile([&] { Click(*form, "Button9"); }));
  }

  // 导出MP3 before any synthesis tells so in an information box; the standard
  // error box has the same one button.
  void MessageBoxes_data() {
    QTest::addColumn<bool>("translated");
    QTest::addColumn<bool>("error");
    QTest::newRow("information, Qt's translation") << true << false;
    QTest::newRow("information, no translation") << false << false;
    QTest::newRow("standard error, Qt's translation") << true << true;
    QTest::newRow("standard error, no translation") << false << true;
  }
  void MessageBoxes() {
    QFETCH(bool, error);
    const auto form = Open();
    const QString message = error ? QStringLiteral("无法读取文件.") : QStringLiteral("请先合成语音文件.");
    QtPrompts prompts;
    const QStringList texts = TextsShownWhile([&] {
      if (error) {
        ShowStandardError(prompts, form.get(), u"无法读取文件");
      } else {
        Click(*form, "Button9");
      }
    });
    QVERIFY(texts.contains(message));
    CompareEnglish(texts);
  }

  void ContextMenus_data() {
    QTest::addColumn<bool>("translated");
    QTest::addColumn<QString>("box");
    for (const char* box : {"Memo_text", "Edit_Token", "Memo2", "Memo3"}) {
      QTest::addRow("%s, Qt's translation", box) << true << box;
      QTest::addRow("%s, no translation", box) << false << box;
    }
  }
  void ContextMenus() {
    QFETCH(QString, box);
    const auto form = Open();
    QWidget* edit = Control(*form, box.toLatin1().constData());
    auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
    for (QWidget* page = edit; page != nullptr; page = page->parentWidget()) {
      if (pages->indexOf(page) >= 0) pages->setCurrentWidget(page);
    }
    QVERIFY(edit->isVisible());
    // Something to cut, copy and delete: a chapter's worth.
    const QString chapter(20000, QChar(u'文'));
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
      line->setText(chapter);
      line->selectAll();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(edit)) {
      plain->setPlainText(chapter);
      plain->selectAll();
    }
    CompareEnglish(TextsShownWhile([&] { OpenContextMenu(*edit); }));
  }
};

}  // namespace quillora

// The application object as the program makes it; each case installs the
// translation, or finds none, as the program does next.
int main(int argc, char** argv) {
  // A Chinese desktop, as the user's: the files' sizes, dates and kinds are in
  // its language, whatever the test's own locale (Qt's texts are not).
  qputenv("LC_ALL", "zh_CN.UTF-8");
  auto prompts = std::make_shared<quillora::testing::RecordingPrompts>();
  quillora::Application application(argc, argv, prompts);
  quillora::QtTextsWindowTest test;
  return QTest::qExec(&test, argc, argv);
}
#include "QtTextsWindowTest.moc"
