// The application object: escaped errors reach the standard error box and the
// loop goes on; the style is found by name without regard to case.
#include <QtTest>

#include "app/Application.h"
#include "app/ProductionServices.h"
#include "app/Style.h"
#include "app/WindowIcon.h"
#include "platform/error/UserFacingError.h"
#include "tests/window/FakeServices.h"
#include "ui/StandardError.h"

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

}  // namespace

class ApplicationTest : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationTest(std::shared_ptr<testing::RecordingPrompts> prompts) : prompts_(std::move(prompts)) {}

 private slots:
  // The token request waits 15 s to connect and 15 s for each piece of its
  // reply; the synthesis request, which sets none of its own, the same.
  void productionRequestsWaitFifteenSeconds() {
    const Services services = ProductionServices();
    for (const http::Route* route : {&services.synthesisRoute, &services.tokenRoute}) {
      QCOMPARE(route->timeouts.connect.count(), std::chrono::milliseconds::rep{15000});
      QCOMPARE(route->timeouts.read.count(), std::chrono::milliseconds::rep{15000});
    }
  }

  void fullStopRule_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "'x' is not a valid integer value" << "'x' is not a valid integer value.";
    QTest::newRow("digit") << "error 42" << "error 42.";
    QTest::newRow("chinese") << "网络出错" << "网络出错.";
    QTest::newRow("full stop") << "Done." << "Done.";
    QTest::newRow("before the full stop") << "网络出错!" << "网络出错!";
    QTest::newRow("empty") << "" << "";
  }
  void fullStopRule() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    const auto error = std::make_exception_ptr(UserFacingError(message.toStdU16String()));
    QCOMPARE(StandardErrorText(error), shown);
  }

  void escapedErrorIsShownAndTheLoopGoesOn() {
    prompts_->errors.clear();
    FailingObject failing;
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QTRY_COMPARE(failing.handled, 2);
    QCOMPARE(prompts_->errors,
             QStringList({"'12x' is not a valid integer value.", "'12x' is not a valid integer value."}));
  }

  void styleIsFoundWithoutRegardToCase() {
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

  void windowIconIsReadFromTheResources() {
    const QIcon icon = LoadWindowIcon();
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), QList<QSize>({QSize(64, 64)}));
    // Not a blank square: the picture itself came through.
    const QImage image = icon.pixmap(64, 64).toImage();
    QVERIFY(image.pixelColor(32, 32) != image.pixelColor(0, 0));
  }

 private:
  std::shared_ptr<testing::RecordingPrompts> prompts_;
};

}  // namespace quillora

int main(int argc, char** argv) {
  auto prompts = std::make_shared<quillora::testing::RecordingPrompts>();
  quillora::Application application(argc, argv, prompts);
  quillora::ApplicationTest test(prompts);
  return QTest::qExec(&test, argc, argv);
}
#include "ApplicationTest.moc"
