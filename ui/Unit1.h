// The main window: every feature is a handler of one of its controls.
#pragma once

#include <QWidget>
#include <chrono>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "settings/Credentials.h"
#include "synthesis/LongSynthesis.h"
#include "synthesis/SpeechSynthesis.h"
#include "synthesis/Subtitles.h"
#include "ui/LongTextRun.h"
#include "ui/Prompts.h"
#include "ui/Services.h"

class QAbstractButton;
class QCloseEvent;

namespace Ui {
class TForm1;
class SynthesisPage;
class SettingsPage;
class AboutPage;
}  // namespace Ui

namespace quillora {

class StatusPanelRow;

// How long Button2Click pumps messages between writing the audio and playing it.
inline constexpr std::chrono::milliseconds kWaitBeforePlaying{500};

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(Services services, QWidget* parent = nullptr);
  ~TForm1() override;

  // The base name of the latest successful synthesis's audio file; empty before the first.
  const std::u16string& CurrentAudioName() const { return currentAudioName_; }
  std::filesystem::path CurrentAudioPath() const;

  void FormCreate(QObject* Sender);
  void FormClose(QObject* Sender);
  void Button1Click(QObject* Sender);
  void Button2Click(QObject* Sender);
  void Button3Click(QObject* Sender);
  void Button4Click(QObject* Sender);
  void Button5Click(QObject* Sender);
  void Button6Click(QObject* Sender);
  void Button7Click(QObject* Sender);
  void Button8Click(QObject* Sender);
  void Button9Click(QObject* Sender);
  void Button10Click(QObject* Sender);
  void Button11Click(QObject* Sender);
  void Button12Click(QObject* Sender);
  void Button_GetTokenClick(QObject* Sender);
  void Memo_textChange(QObject* Sender);

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectHandlers();
  // Runs a click handler; an error it does not catch itself reaches the standard error box.
  void OnClick(QAbstractButton* button, void (TForm1::*handler)(QObject*));
  // The settings page, built on first need: shown, or used by a handler.
  // The window's first paint does not need it.
  Ui::SettingsPage& EnsureSettingsPage();
  // Gives the two buttons below the pages their place after the pages' controls.
  void PutBottomButtonsAfter(QWidget* lastOfPages);
  // Button2Click's steps.
  bool TokenAtHand();
  SpeechOrder ReadSpeechOrder();
  void ShowSynthesisBegins(std::size_t pieces);
  void ShowSynthesisEnds(const QString& status = QStringLiteral("..."));
  void SynthesizeOnePiece(const std::string& request, std::u16string text);
  void StartLongText(std::vector<std::string> requests, std::vector<std::u16string> texts);
  // What the current audio says and lasts, from its file's frames.
  void KeepPiecesOfOneRequest(std::u16string text);
  void LongTextEnded(const LongSynthesisEnd& end);
  // The box for a synthesis that failed (a SynthesisResult or a long text's
  // end); nothing for one that did not.
  template <class Outcome>
  void ShowFailureOf(const Outcome& outcome);
  // The export buttons' first step: false, having said why, while there is
  // no whole current audio to export.
  bool CurrentAudioWhole();
  void ShowSaveOutcome(const std::error_code& error);
  // Button12Click's steps.
  bool CurrentAudioHasPieces();
  std::error_code SaveSubtitles(const SubtitleFile& file);
  void StopPlayer();
  void SetStatus(int panel, const QString& text);
  void ShowMessage(const QString& text);

  std::unique_ptr<Ui::TForm1> ui_;  // the frame: pages, status bar, the two buttons below
  std::unique_ptr<Ui::SynthesisPage> synthesisPage_;
  std::unique_ptr<Ui::SettingsPage> settingsPage_;
  std::unique_ptr<Ui::AboutPage> aboutPage_;
  // What FormCreate restored for the settings page's boxes, until it is built.
  struct {
    std::u16string token, appId, secretKey;
  } restored_;
  // A stored secret the start could not read; "保存配置" keeps it as stored.
  std::optional<UnreadSecret> unreadSecret_;
  // Why the start could not read Config.ini at all; "保存配置" then writes
  // neither key, and says this again.
  std::optional<std::u16string> unreadConfig_;
  Services services_;
  StatusPanelRow* statusPanels_ = nullptr;
  QString ProductId;
  QString ProductTitle;
  std::u16string currentAudioName_;
  // Set by a close and by 停止, for a synthesis under way to see when it gets
  // the thread back.
  bool closedDuringSynthesis_ = false;
  // Where the focus went when 生成 was disabled, for it to come back.
  QWidget* focusMovedTo_ = nullptr;
  // The text of several pieces synthesised last: while its pieces come, and
  // afterwards as the current audio's.
  std::unique_ptr<LongTextRun> longTextRun_;
  QString lastExportPath_;
  // The current audio's pieces, each with what it says, and the stream's
  // sample rate: its subtitles. Replaced with the current audio.
  std::vector<TimedPiece> currentPieces_;
  int currentSampleRate_ = 0;
  QString lastSubtitleExportPath_;
};

}  // namespace quillora
