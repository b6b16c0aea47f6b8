// The real message boxes and the real save dialog, as the user sees them:
// caption, button and text of a box; a bare name given the extension and an
// existing file chosen without a question.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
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

// Calls the action with each modal window that comes up, once per window,
// for as long as the guard lives.
class ModalWatcher {
 public:
  explicit ModalWatcher(std::function<void(QWidget*)> action) : action_(std::move(action)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (modal == nullptr || modal == last_) return;
      last_ = modal;
      action_(modal);
    });
    timer_.start(20);
  }

 private:
  std::function<void(QWidget*)> action_;
  QPointer<QWidget> last_;
  QTimer timer_;
};

}  // namespace

class PromptsTest : public QObject {
  Q_OBJECT

 private slots:
  // A service's err_msg of markup shows its characters, not an image or bold;
  // so does a start-up failure's text, shown before the window has a title.
  void BoxesShowMarkupAsItsCharacters_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("icon");
    QTest::addColumn<QString>("caption");
    QTest::newRow("message") << 0 << int(QMessageBox::Information) << kApplicationTitle;
    QTest::newRow("standard error") << 1 << int(QMessageBox::Critical) << kApplicationTitle;
    QTest::newRow("error before the title") << 2 << int(QMessageBox::Critical) << QStringLiteral("Error");
  }
  void BoxesShowMarkupAsItsCharacters() {
    QFETCH(int, box);
    QFETCH(int, icon);
    QFETCH(QString, caption);
    const QString text = QStringLiteral("服务出错: <img src=x><b>bold</b>");
    QtPrompts prompts;
    QWidget owner;
    owner.show();
    const ShownBox shown = Show([&] {
      if (box == 0) prompts.ShowMessage(&owner, text);
      if (box == 1) prompts.ShowError(&owner, text);
      if (box == 2) prompts.ShowErrorBeforeTitle(text);
    });
    QCOMPARE(shown.caption, caption);
    QCOMPARE(int(shown.icon), icon);
    QCOMPARE(shown.format, Qt::PlainText);
    QCOMPARE(shown.labelText, text);
    QCOMPARE(shown.buttons, 1);
  }
  void SaveDialogAddsTheExtensionAndReplacesWithoutAQuestion() {
    QTemporaryDir folder;
    const QString existing = folder.filePath(QStringLiteral("speech.mp3"));
    {
      QFile file(existing);
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QStringList questions;
    bool typed = false;
    const ModalWatcher watcher([&](QWidget* modal) {
      if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
        dialog->setDirectory(folder.path());
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return dialog->reject();
        name->setText(QStringLiteral("speech"));
        typed = true;
        QTest::keyClick(name, Qt::Key_Return);
      } else if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        questions << box->text();
        box->accept();
      }
    });
    QtPrompts prompts;
    const std::optional<QString> answer = prompts.AskMp3FileToSave(nullptr, QString());
    QVERIFY(typed);
    QVERIFY(answer.has_value());
    QCOMPARE(QFileInfo(*answer).canonicalFilePath(), QFileInfo(existing).canonicalFilePath());
    QCOMPARE(questions, QStringList());
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::PromptsTest)
#include "PromptsTest.moc"
