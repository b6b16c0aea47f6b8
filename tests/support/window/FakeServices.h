// Services for window tests: a private program folder, boxes and dialogs that
// record what they would have shown and answer from a script, a stopped clock, a
// recording player and, where a test wants them, loopback fakes of the two
// endpoints.
#pragma once

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>
#include <optional>

#include "platform/http/HttpClient.h"
#include "platform/protect/UserTextProtector.h"
#include "ui/AudioPlayer.h"
#include "tests/support/clock/ScriptedClock.h"
#include "ui/Prompts.h"
#include "ui/Services.h"

namespace quillora::testing {

class RecordingPrompts final : public Prompts {
 public:
  void ShowMessage(QWidget*, const QString& text) override { messages.push_back(text); }
  void ShowError(QWidget*, const QString& text) override { errors.push_back(text); }
  void ShowErrorBeforeTitle(const QString& text) override { errorsBeforeTitle.push_back(text); }
  std::optional<QString> AskTextFileToOpen(QWidget*) override { return Answer(); }
  std::optional<QString> AskMp3FileToSave(QWidget*, const QString& proposedName) override {
    proposedNames.push_back(proposedName);
    return Answer();
  }
  // The form is the one the answer's suffix names, as the dialog gives it.
  std::optional<SubtitleFile> AskSubtitleFileToSave(QWidget*, const QString& proposedName) override {
    proposedNames.push_back(proposedName);
    const std::optional<QString> answer = Answer();
    if (!answer) return std::nullopt;
    return SubtitleFile{*answer, answer->endsWith(QStringLiteral(".lrc")) ? SubtitleForm::kLrc : SubtitleForm::kSrt};
  }

  QStringList messages;
  QStringList errors;
  QStringList errorsBeforeTitle;
  QStringList proposedNames;
  // What the next file dialogs answer; an empty text, or none left, is a cancel.
  QStringList fileAnswers;

 private:
  std::optional<QString> Answer() {
    const QString answer = fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
  }
};

// Records what the window asks of its player, a missing file's open too, so
// that a test sees whether the window looked for the file first; that open
// then fails as a real player's would.
class RecordingPlayer final : public AudioPlayer {
 public:
  explicit RecordingPlayer(QStringList& events) : events_(events) {}
  void Open(const std::filesystem::path& file) override {
    events_ << QStringLiteral("open ") + QString::fromStdU16String(file.filename().u16string());
    if (!std::filesystem::exists(file)) throw std::runtime_error("cannot open");
  }
  void Play() override { events_ << QStringLiteral("play"); }
  void Stop() override { events_ << QStringLiteral("stop"); }
  void OpenPieces(const std::filesystem::path& file, std::uint64_t audioStart) override {
    events_ << QStringLiteral("pieces ") + QString::fromStdU16String(file.filename().u16string());
    reached_ = audioStart;
  }
  // Each reach as the bytes it adds to the run.
  void PiecesReach(std::uint64_t end) override {
    events_ << QStringLiteral("piece %1").arg(end - reached_);
    reached_ = end;
  }
  void EndPieces() override { events_ << QStringLiteral("end of pieces"); }

 private:
  QStringList& events_;
  std::uint64_t reached_ = 0;
};

struct FakeWorld {
  FakeWorld() : prompts(std::make_shared<RecordingPrompts>()) {}

  Services MakeServices() {
    Services services;
    services.programFolder = std::filesystem::path(folder.path().toStdU16String()) / "";
    services.supportContact = QStringLiteral("12345");
    services.updatePage = QStringLiteral("https://update.example.test/");
    services.makerWeb = QStringLiteral("https://maker.example.test");
    const http::Timeouts timeouts{std::chrono::seconds(5), std::chrono::seconds(5)};
    services.synthesisRoute = {endpointOfSynthesis, tls, timeouts};
    services.tokenRoute = {endpointOfOAuth, tls, timeouts};
    services.send = &http::Send;
    services.clock = &clock;
    // The key lives outside the program folder, as the user's key does.
    services.protector =
        std::make_shared<UserTextProtector>(std::filesystem::path(keys.path().toStdU16String()) / "k" / "protect.key");
    services.prompts = prompts;
    services.openAddress = [this](const QUrl& address) { openedAddresses.push_back(address); };
    services.makePlayer = [this](QObject*) { return std::make_unique<RecordingPlayer>(playerEvents); };
    return services;
  }

  QString FilePath(const QString& name) const { return folder.filePath(name); }

  QTemporaryDir folder;
  QTemporaryDir keys;
  std::shared_ptr<RecordingPrompts> prompts;
  ScriptedClock clock;
  http::Endpoint endpointOfSynthesis{"localhost", 9};
  http::Endpoint endpointOfOAuth{"localhost", 9};
  http::TlsSettings tls;
  QList<QUrl> openedAddresses;
  QStringList playerEvents;
};

}  // namespace quillora::testing
