#include "ui/Prompts.h"

#include <QFileDialog>
#include <QMessageBox>

#include "ui/Titles.h"

namespace quillora {

void QtPrompts::ShowMessage(QWidget* owner, const QString& text) {
  QMessageBox::information(owner, kApplicationTitle, text, QMessageBox::Ok);
}

void QtPrompts::ShowError(QWidget* owner, const QString& text) {
  QMessageBox::critical(owner, kApplicationTitle, text, QMessageBox::Ok);
}

void QtPrompts::ShowErrorBeforeTitle(const QString& text) {
  QMessageBox::critical(nullptr, QStringLiteral("Error"), text, QMessageBox::Close);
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
