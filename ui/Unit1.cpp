#include "ui/Unit1.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <algorithm>
#include <iterator>
#include <string>
#include <system_error>
#include <variant>

#include "platform/clock/Clock.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/protect/TextProtector.h"
#include "settings/Credentials.h"
#include "ui/MessagePump.h"
#include "synthesis/SpeechSynthesis.h"
#include "synthesis/Subtitles.h"
#include "synthesis/SynthesisFailureTexts.h"
#include "synthesis/RandomName.h"
#include "synthesis/TempAudio.h"
#include "token/TokenCache.h"
#include "token/TokenRequest.h"
#include "ui/Alignment.h"
#include "ui/LongTextRun.h"
#include "ui/OpenListEscape.h"
#include "ui/StandardError.h"
#include "ui/StatusPanel.h"
#include "ui/StatusPanelRow.h"
#include "ui/textinput/TextCounts.h"
#include "ui/textinput/TextFileLoading.h"
#include "ui/Titles.h"
#include "ui_AboutPage.h"
#include "ui_SettingsPage.h"
#include "ui_SynthesisPage.h"
#include "ui_Unit1.h"

namespace quillora {

namespace {

// Tahoma on Windows; elsewhere, where Tahoma is rarely installed, a sans with
// CJK glyphs comes first, and only the families fontconfig has are named, by
// their exact names, looked up once: each family it lacks costs a fallback
// query for every font (and hasFamily() says yes to its aliases too).
QStringList WindowFamilies() {
#ifdef _WIN32
  return {QStringLiteral("Tahoma"), QStringLiteral("Microsoft YaHei"), QStringLiteral("SimSun")};
#else
  static const QStringList families = [] {
    const QStringList wanted = {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC"),
                                QStringLiteral("Tahoma")};
    const QStringList installed = QFontDatabase::families();
    QStringList present;
    std::copy_if(wanted.begin(), wanted.end(), std::back_inserter(present),
                 [&installed](const QString& family) { return installed.contains(family); });
    return present;
  }();
  return families;
#endif
}

QFont WindowFont(int pixelSize) {
  QFont font;
  font.setFamilies(WindowFamilies());
  font.setPixelSize(pixelSize);
  return font;
}

// The status bar's font as the system gives it, read before the window's font
// becomes the application's, with all of it set: a font that sets nothing is
// taken for no font of the widget's own.
QFont SystemStatusBarFont() {
  static const QFont font = [] {
    QFont system = QApplication::font("QStatusBar");
    system.setResolveMask(QFont::AllPropertiesResolved);
    return system;
  }();
  return font;
}

// Labels size themselves to their text, as classic labels do: the stored width
// fits Tahoma, and a wider fallback font must not cut the text off. The text
// is measured once; a label's own size hint lays it out three times.
void FitLabelsToText(QWidget* root) {
  for (QLabel* label : root->findChildren<QLabel*>()) {
    label->ensurePolished();
    const QMargins margins = label->contentsMargins();
    const int textWidth =
        label->fontMetrics().size(0, label->text()).width() + margins.left() + margins.right() + 2 * label->margin();
    label->resize(std::max(label->width(), textWidth), label->height());
  }
}

QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The hourglass for as long as a request runs, restored on every way out.
class WaitCursor {
 public:
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Runs the given action when the scope is left, however it is left.
template <class Action>
class OnScopeExit {
 public:
  explicit OnScopeExit(Action action) : action_(std::move(action)) {}
  ~OnScopeExit() { action_(); }
  OnScopeExit(const OnScopeExit&) = delete;
  OnScopeExit& operator=(const OnScopeExit&) = delete;

 private:
  Action action_;
};

// Panel 0 after a text of several pieces ended early: how far it came.
QString PiecesCameText(std::size_t came, std::size_t pieces) {
  return QStringLiteral("已合成 %1/%2 段").arg(came).arg(pieces);
}

}  // namespace

TForm1::TForm1(Services services, QWidget* parent)
    : QWidget(parent),
      ui_(std::make_unique<Ui::TForm1>()),
      synthesisPage_(std::make_unique<Ui::SynthesisPage>()),
      aboutPage_(std::make_unique<Ui::AboutPage>()),
      services_(std::move(services)) {
  // Under the application's style sheet a control takes the application's
  // font, not its parent's (only Qt's own inner widgets inherit theirs). So
  // the window's font becomes the application's before any control is built:
  // each control then has it, and is laid out once in it. The status bar
  // keeps the system's.
  const QFont statusBarFont = SystemStatusBarFont();
  QApplication::setFont(WindowFont(11));
  // The window itself was made before, in the font it had then.
  setFont(WindowFont(11));
  ui_->setupUi(this);
  // Each page's controls are built straight into their page. Built apart and
  // then moved in, as a tab widget's pages usually are, every control would be
  // restyled a second time (and each list would build its popup for that).
  // The settings page waits until it is first needed (EnsureSettingsPage()).
  synthesisPage_->setupUi(ui_->TabSheet1);
  aboutPage_->setupUi(ui_->TabSheet2);
  PutBottomButtonsAfter(synthesisPage_->Button12);
  synthesisPage_->Memo_text->setFont(WindowFont(13));
  ui_->StatusBar1->setFont(statusBarFont);
  synthesisPage_->MediaPlayer1->SetBackendFactory(services_.makePlayer);

  // The last panel's stored width plays no part: it runs to the bar's end.
  statusPanels_ = new StatusPanelRow(ui_->StatusBar1, {380, 150, 150});
  SetStatus(0, QStringLiteral("问题反馈QQ") + services_.supportContact);
  aboutPage_->Label4->setText(services_.makerWeb);
  FitLabelsToText(this);

  ApplyAlignment(this);
  ConnectHandlers();
  FormCreate(this);
}

TForm1::~TForm1() = default;

std::filesystem::path TForm1::CurrentAudioPath() const {
  return TempAudioPath(services_.programFolder, currentAudioName_);
}

void TForm1::SetStatus(int panel, const QString& text) { statusPanels_->Panel(panel)->SetText(text); }

void TForm1::ShowMessage(const QString& text) { services_.prompts->ShowMessage(this, text); }

void TForm1::OnClick(QAbstractButton* button, void (TForm1::*handler)(QObject*)) {
  connect(button, &QAbstractButton::clicked, this, [this, button, handler] {
    try {
      (this->*handler)(button);
    } catch (...) {
      ShowStandardError(*services_.prompts, this);
    }
  });
}

void TForm1::ConnectHandlers() {
  OnClick(synthesisPage_->Button1, &TForm1::Button1Click);
  OnClick(synthesisPage_->Button2, &TForm1::Button2Click);
  OnClick(synthesisPage_->Button5, &TForm1::Button5Click);
  OnClick(ui_->Button6, &TForm1::Button6Click);
  OnClick(ui_->Button7, &TForm1::Button7Click);
  OnClick(synthesisPage_->Button8, &TForm1::Button8Click);
  OnClick(synthesisPage_->Button9, &TForm1::Button9Click);
  OnClick(synthesisPage_->Button10, &TForm1::Button10Click);
  OnClick(synthesisPage_->Button11, &TForm1::Button11Click);
  OnClick(synthesisPage_->Button12, &TForm1::Button12Click);
  connect(ui_->PageControl1, &QTabWidget::currentChanged, this, [this] {
    if (ui_->PageControl1->currentWidget() == ui_->TabSheet3) EnsureSettingsPage();
  });
  connect(synthesisPage_->Memo_text, &QPlainTextEdit::textChanged, this,
          [this] { Memo_textChange(synthesisPage_->Memo_text); });

  // Button1 is the window's cancel button: Esc clicks it while its page is
  // shown. The text box keeps Esc for itself, and so does an open list.
  KeepEscapeInOpenLists(synthesisPage_->GroupBox2);
  auto* cancel = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cancel, &QShortcut::activated, this, [this] {
    if (synthesisPage_->Button1->isVisible() && synthesisPage_->Button1->isEnabled()) synthesisPage_->Button1->click();
  });
}

void TForm1::PutBottomButtonsAfter(QWidget* lastOfPages) {
  // A page's controls are built after the two buttons below the pages, so
  // they would come after them in tab order; the buttons come last.
  setTabOrder(lastOfPages, ui_->Button6);
  setTabOrder(ui_->Button6, ui_->Button7);
}

Ui::SettingsPage& TForm1::EnsureSettingsPage() {
  if (settingsPage_ != nullptr) return *settingsPage_;
  // Controls made on a page already shown would stay hidden; made on a hidden
  // page, they show with it.
  QWidget* page = ui_->TabSheet3;
  const bool shown = page->isVisible();
  if (shown) page->hide();
  settingsPage_ = std::make_unique<Ui::SettingsPage>();
  settingsPage_->setupUi(page);
  settingsPage_->Edit_Token->setText(ToQString(restored_.token));
  settingsPage_->Edit_AppID->setText(ToQString(restored_.appId));
  settingsPage_->Edit_SecretKey->setText(ToQString(restored_.secretKey));
  restored_ = {};
  FitLabelsToText(page);
  ApplyAlignment(page);
  OnClick(settingsPage_->Button3, &TForm1::Button3Click);
  OnClick(settingsPage_->Button4, &TForm1::Button4Click);
  OnClick(settingsPage_->Button_GetToken, &TForm1::Button_GetTokenClick);
  PutBottomButtonsAfter(settingsPage_->Memo2);
  if (shown) page->show();
  return *settingsPage_;
}

void TForm1::FormCreate(QObject*) {
  ProductId = QStringLiteral("Quillora");
  ProductTitle = kApplicationTitle;
  setWindowTitle(ProductTitle + synthesisPage_->Edit_SoftVer->text());
  // No failure of these steps ends the creation: a bad token cache or
  // Config.ini is reported and restores nothing, and the window still comes
  // up whole, with the player hidden. What is restored goes into the settings
  // page's boxes when that page is built.
  // A key that cannot be used fails the token cache and the stored secret
  // alike: it is told once.
  bool protectionFailureShown = false;
  try {
    if (auto token = LoadTokenCache(services_.programFolder, *services_.clock, *services_.protector)) {
      restored_.token = std::move(*token);
    }
  } catch (const ProtectionUnavailable&) {
    protectionFailureShown = true;
    ShowStandardError(*services_.prompts, this);
  } catch (...) {
    ShowStandardError(*services_.prompts, this);
  }
  try {
    if (auto credentials = LoadCredentials(services_.programFolder, *services_.protector)) {
      restored_.appId = std::move(credentials->appId);
      restored_.secretKey = std::move(credentials->secretKey);
      unreadSecret_ = std::move(credentials->unreadSecret);
      unreadConfig_ = std::move(credentials->unreadFile);
      if (unreadConfig_) ShowStandardError(*services_.prompts, this, *unreadConfig_);
      if (unreadSecret_ && !protectionFailureShown) ShowStandardError(*services_.prompts, this, unreadSecret_->reason);
    }
  } catch (...) {
    ShowStandardError(*services_.prompts, this);
  }
  synthesisPage_->MediaPlayer1->hide();
}

void TForm1::closeEvent(QCloseEvent* event) {
  FormClose(this);
  closedDuringSynthesis_ = true;
  event->accept();
}

void TForm1::FormClose(QObject*) {
  // A text of several pieces ends first, silenced, so that the cleanup finds
  // every file closed (the player's pieces too) and none written after it.
  if (longTextRun_) {
    StopPlayer();
    longTextRun_->Stop();
  }
  // Through the hidden button's ordinary click path.
  synthesisPage_->Button10->click();
}

void TForm1::Button1Click(QObject*) {
  synthesisPage_->Memo_text->clear();
  synthesisPage_->Memo_text->PasteLimited(QApplication::clipboard()->text().toStdU16String());
}

void TForm1::Button2Click(QObject*) {
  closedDuringSynthesis_ = false;
  if (!TokenAtHand()) return;
  SpeechOrder order = ReadSpeechOrder();
  if (order.text.empty()) {
    ShowMessage(QStringLiteral("请先粘贴或者导入文本内容."));
    return;
  }
  ShowSynthesisBegins(
      CountSynthesisRequests(services_.synthesisRoute.endpoint, order.token, order.text, order.choices));
  // Unless a text of several pieces goes on by itself, the synthesis ends
  // with this handler, however it is left.
  const OnScopeExit end([this] {
    if (!longTextRun_ || !longTextRun_->Fetching()) ShowSynthesisEnds();
  });
  QCoreApplication::processEvents();
  if (closedDuringSynthesis_) return;

  // Read again: the window's messages may have changed them.
  order = ReadSpeechOrder();
  const http::Endpoint& endpoint = services_.synthesisRoute.endpoint;
  std::vector<std::string> requests = BuildSynthesisRequests(endpoint, order.token, order.text, order.choices);
  std::vector<std::u16string> texts = SynthesisPieceTexts(endpoint, order.token, order.text, order.choices);
  if (requests.size() == 1) {
    SynthesizeOnePiece(requests.front(), std::move(texts.front()));
  } else {
    StartLongText(std::move(requests), std::move(texts));
  }
}

bool TForm1::TokenAtHand() {
  Ui::SettingsPage& settings = EnsureSettingsPage();
  if (settings.Edit_Token->text().isEmpty()) settings.Button_GetToken->click();
  return !closedDuringSynthesis_;
}

SpeechOrder TForm1::ReadSpeechOrder() {
  return {EnsureSettingsPage().Edit_Token->text().toStdU16String(),
          synthesisPage_->Memo_text->ContentText(),
          {synthesisPage_->ComboBox_vol->currentText().toStdU16String(),
           synthesisPage_->ComboBox_per->currentText().toStdU16String(),
           synthesisPage_->ComboBox_spd->currentText().toStdU16String(),
           synthesisPage_->ComboBox_pit->currentText().toStdU16String()}};
}

void TForm1::ShowSynthesisBegins(std::size_t pieces) {
  QPushButton* button = synthesisPage_->Button2;
  const bool buttonHadFocus = button->hasFocus();
  button->setEnabled(false);
  // Qt moves the focus off a button it disables; it comes back at the end
  // unless something else took it meanwhile, so that Space does not replay.
  focusMovedTo_ = buttonHadFocus ? QApplication::focusWidget() : nullptr;
  SetStatus(0, SynthesisProgressText(0, pieces));
}

void TForm1::ShowSynthesisEnds(const QString& status) {
  SetStatus(0, status);
  QPushButton* button = synthesisPage_->Button2;
  button->setEnabled(true);
  if (focusMovedTo_ != nullptr && QApplication::focusWidget() == focusMovedTo_) button->setFocus();
  focusMovedTo_ = nullptr;
}

void TForm1::SynthesizeOnePiece(const std::string& request, std::u16string text) {
  const SynthesisResult result =
      SynthesizeSpeech(request, {services_.synthesisRoute, services_.send, services_.programFolder});
  if (const auto* written = std::get_if<AudioWritten>(&result)) {
    currentAudioName_ = written->path.stem().u16string();
    KeepPiecesOfOneRequest(std::move(text));
    // The player's back-end is made during the wait, so that the first play
    // starts as soon as later ones do.
    PumpMessagesFor(static_cast<std::int32_t>(kWaitBeforePlaying.count()), TickCount32, [this] {
      synthesisPage_->MediaPlayer1->PrepareBackend();
      QCoreApplication::processEvents();
    });
    if (!closedDuringSynthesis_ && IsFile(CurrentAudioPath())) {
      OpenAndPlay(*synthesisPage_->MediaPlayer1, CurrentAudioPath());
    }
  } else {
    if (const auto* failure = std::get_if<WriteFailure>(&result)) {
      currentAudioName_ = failure->path.stem().u16string();
      currentPieces_.clear();
    }
    ShowFailureOf(result);
  }
}

void TForm1::KeepPiecesOfOneRequest(std::u16string text) {
  // A reply that is no MP3 stream (the service's words stored as they came)
  // gives no times.
  currentPieces_.clear();
  std::string audio;
  try {
    audio = ReadWholeFile(CurrentAudioPath());
  } catch (const UserFacingError&) {
    return;
  }
  if (std::optional<TimedReply> timed = TimeOneReply(std::move(text), audio)) {
    currentPieces_.push_back(std::move(timed->piece));
    currentSampleRate_ = timed->sampleRate;
  }
}

void TForm1::StartLongText(std::vector<std::string> requests, std::vector<std::u16string> texts) {
  longTextRun_.reset();
  LongTextRun::Window window;
  window.showProgress = [this](const QString& text) { SetStatus(0, text); };
  window.audioBegins = [this](const std::filesystem::path& file) {
    currentAudioName_ = file.stem().u16string();
    currentPieces_.clear();
  };
  window.pieceCame = [this, texts = std::move(texts)](const PieceCame& came) {
    currentPieces_.push_back({texts[came.index], came.samples});
    currentSampleRate_ = came.sampleRate;
  };
  window.ended = [this](const LongSynthesisEnd& end) { LongTextEnded(end); };
  longTextRun_ = std::make_unique<LongTextRun>(std::move(requests), services_.synthesisRoute, services_.send,
                                               TempAudioPath(services_.programFolder, MakeRandomName()),
                                               *synthesisPage_->MediaPlayer1, std::move(window));
}

void TForm1::LongTextEnded(const LongSynthesisEnd& end) {
  const bool early =
      !std::holds_alternative<AllPiecesCame>(end.outcome) && !std::holds_alternative<SynthesisStopped>(end.outcome);
  ShowSynthesisEnds(early && end.piecesWritten > 0 ? PiecesCameText(end.piecesWritten, end.pieces)
                                                   : QStringLiteral("..."));
  if (!closedDuringSynthesis_) ShowFailureOf(end.outcome);
}

template <class Outcome>
void TForm1::ShowFailureOf(const Outcome& outcome) {
  std::visit(
      [this](const auto& what) {
        using What = std::decay_t<decltype(what)>;
        if constexpr (std::is_same_v<What, ServiceError>) {
          ShowMessage(ToQString(ServiceErrorText(what)));
        } else if constexpr (std::is_same_v<What, NetworkFailure>) {
          ShowMessage(QStringLiteral("网络出错!"));
        } else if constexpr (std::is_same_v<What, UnusableAudio>) {
          ShowMessage(ToQString(UnusableAudioText(what)));
        } else if constexpr (std::is_same_v<What, WriteFailure>) {
          // Not a message of this handler's own: the standard error box, as
          // for any error a handler leaves to the program.
          ShowStandardError(*services_.prompts, this, CannotCreateFileText(what.path, what.error));
        }
      },
      outcome);
}

void TForm1::Button3Click(QObject*) {
  const Ui::SettingsPage& settings = EnsureSettingsPage();
  SaveCredentials(services_.programFolder,
                  {settings.Edit_AppID->text().toStdU16String(), settings.Edit_SecretKey->text().toStdU16String(),
                   unreadSecret_, unreadConfig_},
                  *services_.protector);
}

void TForm1::Button4Click(QObject*) { EnsureSettingsPage().Edit_Token->clear(); }

void TForm1::Button5Click(QObject*) {
  const std::optional<QString> path = services_.prompts->AskTextFileToOpen(this);
  if (!path) return;
  const std::u16string text = LoadTextFile(std::filesystem::path(path->toStdU16String()));
  if (text != synthesisPage_->Memo_text->ContentText()) synthesisPage_->Memo_text->SetContentText(text);
}

void TForm1::Button6Click(QObject*) {
  const QString address =
      services_.updatePage + QStringLiteral("?v=") + ProductId + synthesisPage_->Edit_SoftVer->text();
  services_.openAddress(QUrl(address, QUrl::TolerantMode));
}

void TForm1::Button7Click(QObject*) { close(); }

void TForm1::Button8Click(QObject*) {
  if (longTextRun_ && longTextRun_->Fetching()) {
    longTextRun_->PlayFromStart();
  } else if (!currentAudioName_.empty() && IsFile(CurrentAudioPath())) {
    OpenAndPlay(*synthesisPage_->MediaPlayer1, CurrentAudioPath());
  }
}

void TForm1::Button9Click(QObject*) {
  if (!CurrentAudioWhole()) return;
  const std::optional<QString> target = services_.prompts->AskMp3FileToSave(this, lastExportPath_);
  if (!target) return;
  lastExportPath_ = *target;
  std::error_code error;
  std::filesystem::copy_file(CurrentAudioPath(), std::filesystem::path(target->toStdU16String()),
                             std::filesystem::copy_options::overwrite_existing, error);
  ShowSaveOutcome(error);
}

bool TForm1::CurrentAudioWhole() {
  if (currentAudioName_.empty()) {
    ShowMessage(QStringLiteral("请先合成语音文件."));
    return false;
  }
  if (longTextRun_ && longTextRun_->Fetching()) {
    ShowMessage(QStringLiteral("语音尚未全部合成,请稍候再导出."));
    return false;
  }
  return true;
}

void TForm1::ShowSaveOutcome(const std::error_code& error) {
  if (error) {
    ShowMessage(QStringLiteral("保存失败: ") + ToQString(SystemErrorText(error)));
    return;
  }
  ShowMessage(QStringLiteral("保存成功"));
}

void TForm1::Button10Click(QObject*) { DeleteTempAudio(services_.programFolder); }

void TForm1::Button11Click(QObject*) {
  // Silence first; the fetching ends after it.
  StopPlayer();
  if (longTextRun_) longTextRun_->Stop();
}

void TForm1::Button12Click(QObject*) {
  if (!CurrentAudioWhole() || !CurrentAudioHasPieces()) return;
  const std::optional<SubtitleFile> target = services_.prompts->AskSubtitleFileToSave(this, lastSubtitleExportPath_);
  if (!target) return;
  lastSubtitleExportPath_ = target->path;
  ShowSaveOutcome(SaveSubtitles(*target));
}

bool TForm1::CurrentAudioHasPieces() {
  if (!currentPieces_.empty()) return true;
  ShowMessage(QStringLiteral("语音文件中没有可用的音频,无法导出字幕."));
  return false;
}

std::error_code TForm1::SaveSubtitles(const SubtitleFile& file) {
  const std::vector<Cue> cues = CuesOf(currentPieces_, currentSampleRate_);
  try {
    // The user's own file, in the place they chose: whole or not at all,
    // with the permissions any new file of theirs gets.
    ReplaceFileAtomically(std::filesystem::path(file.path.toStdU16String()),
                          file.form == SubtitleForm::kLrc ? LrcOf(cues) : SrtOf(cues));
  } catch (const std::system_error& error) {
    return error.code();
  }
  return {};
}

void TForm1::StopPlayer() {
  try {
    synthesisPage_->MediaPlayer1->Stop();
  } catch (...) {
    // Errors of the player are never reported.
  }
}

void TForm1::Button_GetTokenClick(QObject*) {
  Ui::SettingsPage& settings = EnsureSettingsPage();
  if (!settings.Edit_Token->text().isEmpty()) {
    ShowMessage(QStringLiteral("当前已经有token了，请不要重复申请"));
    return;
  }
  SetStatus(0, QStringLiteral("正在获取token请稍候..."));
  QCoreApplication::processEvents();
  const WaitCursor wait;

  const TokenRequestResult result =
      RequestToken(services_.tokenRoute, services_.send, settings.Edit_AppID->text().toStdU16String(),
                   settings.Edit_SecretKey->text().toStdU16String(), *services_.clock);
  if (result.maskedReply) {
    settings.Memo2->appendPlainText(ToQString(*result.maskedReply));
    SetStatus(0, QString());
  }
  if (std::holds_alternative<TokenRequestFailed>(result.outcome)) {
    SetStatus(0, QStringLiteral("获取token出错,请联系客服QQ") + services_.supportContact);
  } else if (std::holds_alternative<NoTokenInReply>(result.outcome)) {
    ShowMessage(QStringLiteral("取得的token为空"));
  } else if (const auto* found = std::get_if<TokenFound>(&result.outcome)) {
    settings.Edit_Token->setText(ToQString(found->token));
    SaveTokenCache(services_.programFolder, found->token, *services_.clock, *services_.protector);
  }
}

void TForm1::Memo_textChange(QObject*) {
  const TextCounts counts = synthesisPage_->Memo_text->ContentCounts();
  SetStatus(1, ToQString(LetterCountText(counts.letters)));
  SetStatus(2, ToQString(ChineseCountText(counts.chinese)));
}

}  // namespace quillora
