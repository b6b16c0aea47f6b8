#include "cli/FileRun.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <iostream>
#include <iterator>
#include <mutex>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/Console.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/files/SaveTemporaries.h"
#include "synthesis/LongSynthesis.h"
#include "synthesis/SpeechSynthesis.h"
#include "synthesis/Subtitles.h"
#include "synthesis/SynthesisFailureTexts.h"
#include "ui/textinput/TextFileLoading.h"

namespace quillora {

namespace {

constexpr std::size_t kAudioSlot = 0;
constexpr std::size_t kSubtitleSlot = 1;

// A failed run: its status and what the user is told.
struct RunFailed {
  ExitStatus status;
  std::u16string message;
};

// The audio as it came, with what each piece lasts for the subtitles.
struct SpokenAudio {
  std::vector<TimedPiece> pieces;
  int sampleRate = 0;
};

using Spoken = std::variant<SpokenAudio, RunFailed>;

RunFailed FailureOf(const ServiceError& error) { return {ExitStatus::ServiceRefused, ServiceErrorText(error)}; }
RunFailed FailureOf(const UnusableAudio& unusable) { return {ExitStatus::ServiceRefused, UnusableAudioText(unusable)}; }
RunFailed FailureOf(const NetworkFailure& failure) {
  std::u16string message = u"网络出错!";
  if (!failure.failure.detail.empty()) message += u" " + FromUtf8(failure.failure.detail);
  return {ExitStatus::NetworkFailed, message};
}
RunFailed FailureOf(const WriteFailure& failure) {
  return {ExitStatus::OutputUnwritable, CannotCreateFileText(failure.path, failure.error)};
}

std::u16string ReadInput(const InputFile& input) {
  if (input.path) return LoadTextFile(*input.path);
  return TextOfFileBytes({std::istreambuf_iterator<char>(std::cin.rdbuf()), std::istreambuf_iterator<char>()});
}

// The calls the worker posts, run on this thread in order.
class PostedCalls {
 public:
  void Post(std::function<void()> call) {
    const std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
    posted_.notify_one();
  }
  // Runs the calls until `done` holds after one.
  void RunUntil(const std::function<bool()>& done) {
    while (!done()) {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [this] { return !calls_.empty(); });
      std::function<void()> call = std::move(calls_.front());
      calls_.pop_front();
      lock.unlock();
      call();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> calls_;
};

// The requests, one or several, as the window's long texts: the pieces, their
// retries and the file written as they come.
Spoken SpeakPieces(std::vector<std::string> requests, std::vector<std::u16string> pieceTexts,
                   const RunSettings& settings, const std::filesystem::path& file, ProgressLine& progress) {
  PostedCalls calls;
  LongSynthesisSettings synthesis;
  synthesis.route = settings.synthesisRoute;
  synthesis.send = settings.send;
  synthesis.audioPath = file;
  synthesis.post = [&calls](std::function<void()> call) { calls.Post(std::move(call)); };
  synthesis.jobs = settings.jobs;

  SpokenAudio spoken;
  std::optional<LongSynthesisEnd> end;
  LongSynthesisEvents events;
  events.starting = [](const PieceStarting&) {};
  events.came = [&](PieceCame came) {
    spoken.pieces.push_back({std::move(pieceTexts.at(came.index)), came.samples});
    spoken.sampleRate = came.sampleRate;
    progress.Update(came.index + 1, came.fileSize);
  };
  events.ended = [&](const LongSynthesisEnd& ended) { end = ended; };
  {
    LongSynthesis run(std::move(requests), std::move(synthesis), std::move(events));
    calls.RunUntil([&] { return end.has_value(); });
  }
  return std::visit(
      [&](const auto& outcome) -> Spoken {
        using Outcome = std::decay_t<decltype(outcome)>;
        if constexpr (std::is_same_v<Outcome, AllPiecesCame>) {
          return std::move(spoken);
        } else if constexpr (std::is_same_v<Outcome, SynthesisStopped>) {
          return RunFailed{ExitStatus::Interrupted, u"已停止"};
        } else {
          return FailureOf(outcome);
        }
      },
      end->outcome);
}

// Writes the bytes under a temporary name beside the target, then gives it the target's.
std::optional<RunFailed> WriteWhole(const std::filesystem::path& target, std::string_view bytes) {
  const std::filesystem::path temporary = NewTemporaryPath(target);
  console::HoldTemporary(kSubtitleSlot, temporary);
  std::error_code error;
  try {
    WritePrivateFile(temporary, bytes);
    std::filesystem::rename(temporary, target, error);
  } catch (const std::system_error& failure) {
    error = failure.code();
  }
  if (error) std::filesystem::remove(temporary, error);
  console::ReleaseTemporary(kSubtitleSlot);
  if (error) return RunFailed{ExitStatus::OutputUnwritable, CannotCreateFileText(target, error)};
  return std::nullopt;
}

std::optional<RunFailed> WriteSubtitles(const SpokenAudio& spoken, const InputFile& input,
                                        const RunSettings& settings) {
  const std::vector<Cue> cues = CuesOf(spoken.pieces, spoken.sampleRate);
  if (settings.srt) {
    if (auto failed = WriteWhole(SubtitlePathOf(input.mp3, ".srt"), SrtOf(cues))) return failed;
  }
  if (settings.lrc) {
    if (auto failed = WriteWhole(SubtitlePathOf(input.mp3, ".lrc"), LrcOf(cues))) return failed;
  }
  return std::nullopt;
}

std::optional<RunFailed> Say(const InputFile& input, const RunSettings& settings, ProgressLine& progress) {
  std::u16string text;
  try {
    text = ReadInput(input);
  } catch (const UserFacingError& error) {
    return RunFailed{ExitStatus::InputUnreadable, error.message()};
  }
  if (text.empty()) return RunFailed{ExitStatus::InputUnreadable, u"没有文本"};

  const http::Endpoint& endpoint = settings.synthesisRoute.endpoint;
  std::vector<std::u16string> pieces = SynthesisPieceTexts(endpoint, settings.token, text, settings.choices);
  std::vector<std::string> requests = BuildSynthesisRequests(endpoint, settings.token, text, settings.choices);
  progress.Begin(input.name, requests.size());

  const std::filesystem::path temporary = NewTemporaryPath(input.mp3);
  console::HoldTemporary(kAudioSlot, temporary);
  Spoken spoken = SpeakPieces(std::move(requests), std::move(pieces), settings, temporary, progress);
  std::error_code error;
  if (std::holds_alternative<SpokenAudio>(spoken)) {
    std::filesystem::rename(temporary, input.mp3, error);
    if (error) spoken = RunFailed{ExitStatus::OutputUnwritable, CannotCreateFileText(input.mp3, error)};
  }
  if (std::holds_alternative<RunFailed>(spoken)) std::filesystem::remove(temporary, error);
  console::ReleaseTemporary(kAudioSlot);
  progress.End();

  if (auto* failed = std::get_if<RunFailed>(&spoken)) return std::move(*failed);
  return WriteSubtitles(std::get<SpokenAudio>(spoken), input, settings);
}

}  // namespace

std::filesystem::path Mp3PathOf(const std::filesystem::path& input, const std::filesystem::path& outDir) {
  std::filesystem::path mp3 = outDir.empty() ? input : outDir / input.filename();
  return mp3.replace_extension(".mp3");
}

std::filesystem::path SubtitlePathOf(const std::filesystem::path& mp3, const char* extension) {
  return std::filesystem::path(mp3).replace_extension(extension);
}

ExitStatus SayFile(const InputFile& input, const RunSettings& settings, ProgressLine& progress) {
  const std::optional<RunFailed> failed = Say(input, settings, progress);
  if (!failed) return ExitStatus::Written;
  console::WriteStandardError("quillora-say: " + input.name + ": " + ToUtf8(failed->message) + "\n");
  return failed->status;
}

}  // namespace quillora
