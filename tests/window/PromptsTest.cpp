// The real message boxes and the real save dialogs, as the user sees them:
// caption, button and text of a box; a bare name given the extension of the
// type chosen and an existing file chosen without a question.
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

  // The type chosen gives its extension to a bare name and its form to the
  // file; a name with an extension of either form keeps it and is of it. The
  // previous name proposed brings its type back.
  void SubtitleDialogTypesGiveExtensionAndForm_data() {
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<int>("chosenType");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("form");
    QTest::addColumn<QString>("typeShown");
    const int srt = int(SubtitleForm::kSrt), lrc = int(SubtitleForm::kLrc);
    QTest::newRow("srt") << QString() << 0 << "speech"
                         << "speech.srt" << srt << "srt (*.srt)";
    QTest::newRow("lrc") << QString() << 1 << "speech"
                         << "speech.lrc" << lrc << "srt (*.srt)";
    QTest::newRow("named lrc under srt") << QString() << 0 << "speech.lrc"
                                         << "speech.lrc" << lrc << "srt (*.srt)";
    QTest::newRow("other extension") << QString() << 1 << "speech.txt"
                                     << "speech.txt" << lrc << "srt (*.srt)";
    QTest::newRow("previous lrc") << "old.lrc" << -1 << "speech"
                                  << "speech.lrc" << lrc << "lrc (*.lrc)";
  }
  void SubtitleDialogTypesGiveExtensionAndForm() {
    QFETCH(QString, proposed);
    QFETCH(int, chosenType);
    QFETCH(QString, typed);
    QFETCH(QString, file);
    QFETCH(int, form);
    QFETCH(QString, typeShown);
    QTemporaryDir folder;
    QString shown;
    const ModalWatcher watcher([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      if (dialog == nullptr) return;
      shown = dialog->selectedNameFilter();
      dialog->setDirectory(folder.path());
      if (chosenType >= 0) dialog->selectNameFilter(dialog->nameFilters().value(chosenType));
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name == nullptr) return dialog->reject();
      name->setText(typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    QtPrompts prompts;
    const std::optional<SubtitleFile> answer =
        prompts.AskSubtitleFileToSave(nullptr, proposed.isEmpty() ? proposed : folder.filePath(proposed));
    QVERIFY(answer.has_value());
    QCOMPARE(shown, typeShown);
    QCOMPARE(QFileInfo(answer->path).fileName(), file);
    QCOMPARE(int(answer->form), form);
  }
};

}  // namespace quillora

QTEST_MAIN(quillora::PromptsTest)
#include "PromptsTest.moc"
