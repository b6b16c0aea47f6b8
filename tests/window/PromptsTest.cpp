// The real message boxes: caption, button and text as the user sees them.
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ui/Prompts.h"
#include "ui/Titles.h"

namespace quillora {

namespace {

struct ShownBox {
  QString caption;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  Qt::TextFormat format = Qt::AutoText;
  QString labelText;
  int buttons = 0;
};

// Shows a box through the prompts, reads it while it is up, and closes it.
ShownBox Show(const std::function<void()>& show) {
  ShownBox shown;
  QTimer::singleShot(0, [&shown] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    shown.caption = box->windowTitle();
    shown.icon = box->icon();
    shown.format = box->textFormat();
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) shown.labelText = label->text();
    shown.buttons = static_cast<int>(box->buttons().size());
    box->accept();
  });
  show();
  return shown;
}

}  // namespace

class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  // A service's err_msg of markup shows its characters, not an image or bold.
  void boxesShowMarkupAsItsCharacters_data() {
    QTest::addColumn<bool>("error");
    QTest::addColumn<int>("icon");
    QTest::newRow("message") << false << int(QMessageBox::Information);
    QTest::newRow("standard error") << true << int(QMessageBox::Critical);
  }
  void boxesShowMarkupAsItsCharacters() {
    QFETCH(bool, error);
    QFETCH(int, icon);
    const QString text = QStringLiteral("服务出错: <img src=x><b>bold</b>");
    QtPrompts prompts;
    QWidget owner;
    owner.show();
    const ShownBox shown = Show([&] {
      if (error)
        prompts.ShowError(&owner, text);
      else
        prompts.ShowMessage(&owner, text);
    });
    QCOMPARE(shown.caption, kApplicationTitle);
    QCOMPARE(int(shown.icon), icon);
    QCOMPARE(shown.format, Qt::PlainText);
    QCOMPARE(shown.labelText, text);
    QCOMPARE(shown.buttons, 1);
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::PromptsTest)
#include "PromptsTest.moc"
