#include "ui/Prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <algorithm>
#include <utility>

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

// A save dialog with a type for each suffix ("mp3|*.mp3"), proposing a name
// (and the type its suffix names); an existing file is replaced without a
// question. The chosen file, the chosen type's suffix appended to a name typed
// without one, and that type's index; none when cancelled.
std::optional<std::pair<QString, qsizetype>> AskFileToSave(QWidget* owner, const QStringList& suffixes,
                                                           const QString& proposedName) {
  QFileDialog dialog(owner);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  QStringList filters;
  for (const QString& suffix : suffixes) filters << suffix + QStringLiteral(" (*.") + suffix + QStringLiteral(")");
  dialog.setNameFilters(filters);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (!proposedName.isEmpty()) {
    const qsizetype proposedType = suffixes.indexOf(QFileInfo(proposedName).suffix().toLower());
    if (proposedType >= 0) dialog.selectNameFilter(filters[proposedType]);
    dialog.selectFile(proposedName);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  const qsizetype chosen = std::max<qsizetype>(0, filters.indexOf(dialog.selectedNameFilter()));
  QString path = dialog.selectedFiles().constFirst();
  if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".") + suffixes[chosen];
  return std::pair{path, chosen};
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
  const auto answer = AskFileToSave(owner, {QStringLiteral("mp3")}, proposedName);
  if (!answer) return std::nullopt;
  return answer->first;
}

std::optional<SubtitleFile> QtPrompts::AskSubtitleFileToSave(QWidget* owner, const QString& proposedName) {
  const QStringList suffixes{QStringLiteral("srt"), QStringLiteral("lrc")};
  const auto answer = AskFileToSave(owner, suffixes, proposedName);
  if (!answer) return std::nullopt;
  // A name that says its form is written in that form, any other in the
  // form of the type chosen.
  const qsizetype named = suffixes.indexOf(QFileInfo(answer->first).suffix().toLower());
  const qsizetype form = named >= 0 ? named : answer->second;
  return SubtitleFile{answer->first, form == 1 ? SubtitleForm::kLrc : SubtitleForm::kSrt};
}

}  // namespace quillora
