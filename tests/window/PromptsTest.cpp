// The real file dialog behind the export, driven as a user would: a bare name
// gets the extension, and an existing file is chosen without a question.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "ui/Prompts.h"

namespace quillora {

namespace {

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
  void saveDialogAddsTheExtensionAndReplacesWithoutAQuestion() {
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
