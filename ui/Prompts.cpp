#include "ui/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "ui/Titles.h"

namespace quillora {

namespace {

// A box's text can carry a server's words (an err_msg, an error's text):
// shown as plain text always, so markup in them is never rendered.
void ShowBox(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text,
             QMessageBox::StandardButton button = QMessageBox::Ok) {
  QMessageBox box(icon, title, text, button, owner);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace

void QtPrompts::ShowMessage(QWidget* owner, const QString& text) {
  ShowBox(owner, QMessageBox::Information, kApplicationTitle, text);
}

void QtPrompts::ShowError(QWidget* owner, const QString& text) {
  ShowBox(owner, QMessageBox::Critical, kApplicationTitle, text);
}

void QtPrompts::ShowErrorBeforeTitle(const QString& text) {
  ShowBox(nullptr, QMessageBox::Critical, QStringLiteral("Error"), text, QMessageBox::Close);
}

std::optional<QString> QtPrompts::AskTextFileToOpen(QWidget* owner) {
  const QString path = QFileDialog::getOpenFileName(owner, {}, {}, QStringLiteral("TXT文件 (*.txt)"));
  if (path.isEmpty()) return std::nullopt;
  return path;
}

std::optional<QString> QtPrompts::AskMp3FileToSave(QWidget* owner, const QString& proposedName) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilter(QStringLiteral("mp3 (*.mp3)"));
  dialog.setDefaultSuffix(QStringLiteral("mp3"));
  // An existing file is replaced without a question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!proposedName.isEmpty()) dialog.selectFile(proposedName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return dialog.selectedFiles().constFirst();
}

}  // namespace quillora
