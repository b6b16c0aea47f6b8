// The application object: escaped errors reach the standard error box and the
// loop goes on; the style is found by name without regard to case, and the
// window starts under it.
#include <QAbstractItemView>
#include <QComboBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

#include <algorithm>

#include "app/Application.h"
#include "app/ProductionServices.h"
#include "app/Startup.h"
#include "app/Style.h"
#include "app/WindowIcon.h"
#include "platform/error/UserFacingError.h"
#include "tests/support/window/FakeServices.h"
#include "ui/StandardError.h"
#include "ui/Unit1.h"

namespace quillora {

namespace {

// An object whose event handler fails the way a handler of the program can.
class FailingObject final : public QObject {
 public:
  int handled = 0;

 protected:
  bool event(QEvent* event) override {
    if (event->type() != QEvent::User) return QObject::event(event);
    ++handled;
    throw UserFacingError(u"'12x' is not a valid integer value");
  }
};

// Records each box with what stood when it was shown: whether the main window
// had been built, and whether the style was in force.
class StartupPrompts final : public Prompts {
 public:
  void ShowMessage(QWidget*, const QString& text) override { events << "message " + text + State(); }
  void ShowError(QWidget*, const QString& text) override { events << "error " + text + State(); }
  void ShowErrorBeforeTitle(const QString& text) override { events << "error before title " + text + State(); }
  std::optional<QString> AskTextFileToOpen(QWidget*) override { return std::nullopt; }
  std::optional<QString> AskMp3FileToSave(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<SubtitleFile> AskSubtitleFileToSave(QWidget*, const QString&) override { return std::nullopt; }

  QStringList events;

 private:
  static QString State() {
    const QWidgetList widgets = QApplication::allWidgets();
    const bool built = std::any_of(widgets.begin(), widgets.end(),
                                   [](QWidget* widget) { return qobject_cast<TForm1*>(widget) != nullptr; });
    return QStringLiteral(" (window %1, style %2)")
        .arg(built ? "built" : "not built", qApp->styleSheet().isEmpty() ? "default" : "applied");
  }
};

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationTest(std::shared_ptr<testing::RecordingPrompts> prompts) : prompts_(std::move(prompts)) {}

 private slots:
  // The token request waits 15 s to connect and 15 s for each piece of its
  // reply, 45 s in all; the synthesis request, which sets none of its own,
  // the same.
  void ProductionRequestsWaitFifteenSeconds() {
    const Services services = ProductionServices(prompts_);
    for (const http::Route* route : {&services.synthesisRoute, &services.tokenRoute}) {
      QCOMPARE(route->timeouts.connect.count(), std::chrono::milliseconds::rep{15000});
      QCOMPARE(route->timeouts.read.count(), std::chrono::milliseconds::rep{15000});
      QCOMPARE(route->timeouts.total.count(), std::chrono::milliseconds::rep{45000});
    }
  }

  void FullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "'x' is not a valid integer value"
                            << "'x' is not a valid integer value.";
    QTest::newRow("digit") << "error 42"
                           << "error 42.";
    QTest::newRow("chinese") << "网络出错"
                             << "网络出错.";
    QTest::newRow("full stop") << "Done."
                               << "Done.";
    QTest::newRow("before the full stop") << "网络出错!"
                                          << "网络出错!";
    QTest::newRow("empty") << ""
                           << "";
  }
  void FullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    const auto error = std::make_exception_ptr(UserFacingError(message.toStdU16String()));
    QCOMPARE(StandardErrorText(error), shown);
  }

  void EscapedErrorIsShownAndTheLoopGoesOn() {
    prompts_->errors.clear();
    FailingObject failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_COMPARE(failing.handled, 2);
    QCOMPARE(prompts_->errors,
             QStringList({"'12x' is not a valid integer value.", "'12x' is not a valid integer value."}));
  }

  void StyleIsFoundWithoutRegardToCase() {
    QVERIFY(FindStyle(QStringLiteral("TabletDark")).has_value());
    QCOMPARE(FindStyle(QStringLiteral("tabletdark")), FindStyle(QStringLiteral("TABLETDARK")));
    QVERIFY(!FindStyle(QStringLiteral("NoSuchStyle")).has_value());
    QVERIFY(!ApplyStyle(*qApp, QStringLiteral("NoSuchStyle")));
    QVERIFY(qApp->styleSheet().isEmpty());
    QVERIFY(ApplyStyle(*qApp, QStringLiteral("tabletDARK")));
    QVERIFY(!qApp->styleSheet().isEmpty());
    QVERIFY(qApp->palette().color(QPalette::Window).lightness() < 80);
    QVERIFY(qApp->palette().color(QPalette::WindowText).lightness() > 180);
  }

  // The style comes first, its box before the window; the window is then built
  // in it, its creation sequence (here a bad set.dat) reporting through the
  // same seam.
  void StartUpStepsRunInOrder_data() {
    QTest::addColumn<QString>("style");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("style missing")
        << "NoSuchStyle"
        << QStringList({"error before title Style 'NoSuchStyle' not found (window not built, style default)",
                        "error '12x' is not a valid integer value. (window built, style default)"});
    QTest::newRow("style found") << "tabletdark"
                                 << QStringList(
                                        {"error '12x' is not a valid integer value. (window built, style applied)"});
  }
  void StartUpStepsRunInOrder() {
    QFETCH(QString, style);
    QFETCH(QStringList, events);
    qApp->setStyleSheet({});
    testing::FakeWorld world;
    QFile cache(world.FilePath(QStringLiteral("set.dat")));
    QVERIFY(cache.open(QIODevice::WriteOnly));
    cache.write("time=12x\r\n");
    cache.close();
    Services services = world.MakeServices();
    const auto prompts = std::make_shared<StartupPrompts>();
    services.prompts = prompts;

    const std::unique_ptr<TForm1> form = CreateMainWindow(*qApp, style, std::move(services));
    QCOMPARE(prompts->events, events);
    QCOMPARE(form->windowTitle(), QStringLiteral("文本语音合成系统1.01.20180207"));
    QVERIFY(form->isHidden());  // shown by the caller, once placed
  }

  // Under the style, as the program starts: a list's popup is made when the
  // list is first opened, not with the window nor when it is shown.
  void ListsMakeTheirPopupsWhenFirstOpened() {
    testing::FakeWorld world;
    const std::unique_ptr<TForm1> form = CreateMainWindow(*qApp, QStringLiteral("TabletDark"), world.MakeServices());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    const QList<QComboBox*> lists = form->findChildren<QComboBox*>();
    QCOMPARE(lists.size(), 4);
    for (QComboBox* list : lists) {
      QVERIFY2(list->findChild<QAbstractItemView*>() == nullptr, qPrintable(list->objectName()));
    }
    lists.front()->showPopup();
    QVERIFY(lists.front()->findChild<QAbstractItemView*>() != nullptr);
    lists.front()->hidePopup();
  }

  // Under the style, as the program starts: every control is in the window's
  // font, but the text box in its own and the status bar in the system's, in a
  // second window too.
  void EveryControlHasTheWindowsFontUnderTheStyle() {
    for (int window = 0; window < 2; ++window) {
      testing::FakeWorld world;
      const std::unique_ptr<TForm1> form = CreateMainWindow(*qApp, QStringLiteral("TabletDark"), world.MakeServices());
      form->show();
      QVERIFY(QTest::qWaitForWindowExposed(form.get()));
      auto* pages = form->findChild<QTabWidget*>(QStringLiteral("PageControl1"));
      pages->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("TabSheet3")));
      auto* list = form->findChild<QComboBox*>(QStringLiteral("ComboBox_per"));
      list->showPopup();
      const QFont windowFont = form->font();
      QCOMPARE(windowFont.pixelSize(), 11);

      QWidget* const memo = form->findChild<QWidget*>(QStringLiteral("Memo_text"));
      QWidget* const statusBar = form->findChild<QWidget*>(QStringLiteral("StatusBar1"));
      QList<QWidget*> controls = form->findChildren<QWidget*>();
      controls.append(list->findChild<QAbstractItemView*>());
      int checked = 0;
      for (QWidget* control : controls) {
        if (control == memo || memo->isAncestorOf(control) || statusBar->isAncestorOf(control)) continue;
        const QFont expected = control == statusBar ? systemStatusBarFont_ : windowFont;
        QVERIFY2(control->font().families() == expected.families() &&
                     control->font().pixelSize() == expected.pixelSize() &&
                     control->font().pointSizeF() == expected.pointSizeF(),
                 qPrintable(
                     QStringLiteral("%1 %2: %3")
                         .arg(control->metaObject()->className(), control->objectName(), control->font().toString())));
        ++checked;
      }
      QVERIFY(checked > 40);
      QCOMPARE(memo->font().pixelSize(), 13);
      QCOMPARE(memo->font().families(), windowFont.families());
      for (QWidget* panel : statusBar->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^StatusPanel")))) {
        QCOMPARE(panel->font(), systemStatusBarFont_);
      }
      list->hidePopup();
    }
  }

  void WindowIconIsReadFromTheResources() {
    const QIcon icon = LoadWindowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(64, 64)}));
    // Not a blank square: the picture itself came through.
    const QImage image = icon.pixmap(64, 64).toImage();
    QVERIFY(image.pixelColor(32, 32) != image.pixelColor(0, 0));
  }

 private:
  std::shared_ptr<testing::RecordingPrompts> prompts_;
  // Read before any window is made.
  const QFont systemStatusBarFont_ = QApplication::font("QStatusBar");
};

}  // namespace quillora

int main(int argc, char** argv) {
  auto prompts = std::make_shared<quillora::testing::RecordingPrompts>();
  quillora::Application application(argc, argv, prompts);
  quillora::ApplicationTest test(prompts);
  return QTest::qExec(&test, argc, argv);
}
#include "ApplicationTest.moc"
