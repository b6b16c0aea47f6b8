// Everything the window asks or tells the user through a modal box or a file
// dialog goes through here, so tests can answer and read it.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace quillora {

// The two kinds of subtitle file the export writes.
enum class SubtitleForm { kSrt, kLrc };

struct SubtitleFile {
  QString path;
  SubtitleForm form;
};

class Prompts {
 public:
  virtual ~Prompts() = default;

  // An information box: the application title as caption, one OK button.
  virtual void ShowMessage(QWidget* owner, const QString& text) = 0;

  // The standard error box: error icon, the title as caption, one OK button.
  virtual void ShowError(QWidget* owner, const QString& text) = 0;

  // The error box of start-up before the application title is set: the
  // platform's caption for errors, an error icon, one Close button.
  virtual void ShowErrorBeforeTitle(const QString& text) = 0;

  // The open dialog for a text file; no value when cancelled.
  virtual std::optional<QString> AskTextFileToOpen(QWidget* owner) = 0;

  // The save dialog for an MP3 copy, proposing a file name; no value when cancelled.
  virtual std::optional<QString> AskMp3FileToSave(QWidget* owner, const QString& proposedName) = 0;

  // The save dialog for subtitles, of either form, proposing a file name; no
  // value when cancelled.
  virtual std::optional<SubtitleFile> AskSubtitleFileToSave(QWidget* owner, const QString& proposedName) = 0;
};

// The real boxes and dialogs.
class QtPrompts final : public Prompts {
 public:
  void ShowMessage(QWidget* owner, const QString& text) override;
  void ShowError(QWidget* owner, const QString& text) override;
  void ShowErrorBeforeTitle(const QString& text) override;
  std::optional<QString> AskTextFileToOpen(QWidget* owner) override;
  std::optional<QString> AskMp3FileToSave(QWidget* owner, const QString& proposedName) override;
  std::optional<SubtitleFile> AskSubtitleFileToSave(QWidget* owner, const QString& proposedName) override;
};

}  // namespace quillora
