#include "cli/FileRun.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <iostream>
#include <mutex>
#include <system_error>
#include <variant>
#include <vector>

#include "cli/Console.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "synthesis/LongSynthesis.h"
#include "synthesis/SpeechSynthesis.h"
#include "synthesis/Subtitles.h"
#include "synthesis/SynthesisFailureTexts.h"
#include "ui/textinput/MemoCapacity.h"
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

// An output that could not be written, told naming the output the user gave
// (UnwritableOutput): the temporary that failed is no name of theirs.
struct OutputFailed {
  std::error_code error;
};

using Spoken = std::variant<SpokenAudio, RunFailed, OutputFailed>;

RunFailed FailureOf(const ServiceError& error) { return {ExitStatus::ServiceRefused, ServiceErrorText(error)}; }
RunFailed FailureOf(const UnusableAudio& unusable) { return {ExitStatus::AudioUnusable, UnusableAudioText(unusable)}; }
RunFailed FailureOf(const NetworkFailure& failure) {
  std::u16string message = u"网络出错!";
  if (!failure.failure.detail.empty()) message += u" " + FromUtf8(failure.failure.detail);
  return {ExitStatus::NetworkFailed, message};
}
OutputFailed FailureOf(const WriteFailure& failure) { return {failure.error}; }

RunFailed UnwritableOutput(const std::filesystem::path& output, const std::error_code& error) {
  return {ExitStatus::OutputUnwritable, u"写不了输出文件 " + output.u16string() + u": " + SystemErrorText(error)};
}

std::u16string ReadInput(const InputFile& input) {
  if (input.path) return LoadTextFile(*input.path);
  return LoadTextStream(*std::cin.rdbuf());
}

bool IsStream(OutputKind kind) { return kind == OutputKind::Stream || kind == OutputKind::StandardOutput; }

// Where an output's bytes are written first: beside it, to take its place
// when whole; for a stream, which has no place to take, a private one copied
// into it when whole.
std::filesystem::path TemporaryFor(const std::filesystem::path& output, OutputKind kind) {
  return IsStream(kind) ? CreatePrivateTemporary(output) : CreateReplacement(output);
}

// Gives the output the whole temporary's bytes; a stream's temporary is the
// caller's to remove.
void Deliver(const std::filesystem::path& temporary, const std::filesystem::path& output, OutputKind kind) {
  if (IsStream(kind)) {
    CopyIntoStream(temporary, output, kind);
  } else {
    PutInPlace(temporary, output);
  }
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

// Writes the bytes under a temporary name beside the target, then gives it
// the target's; a stream is written into.
std::optional<RunFailed> WriteWhole(const std::filesystem::path& target, std::string_view bytes) {
  const OutputKind kind = KindOfOutput(target);
  std::filesystem::path temporary;
  try {
    if (IsStream(kind)) {
      WriteIntoStream(target, kind, bytes);
      return std::nullopt;
    }
    temporary = CreateReplacement(target);
    console::HoldTemporary(kSubtitleSlot, temporary);
    WritePrivateFile(temporary, bytes);
    PutInPlace(temporary, target);
  } catch (const std::system_error& failure) {
    std::error_code ignored;
    if (!temporary.empty()) std::filesystem::remove(temporary, ignored);
    console::ReleaseTemporary(kSubtitleSlot);
    return UnwritableOutput(target, failure.code());
  }
  console::ReleaseTemporary(kSubtitleSlot);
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
  } catch (const TextTooLong&) {
    return RunFailed{ExitStatus::InputUnreadable,
                     u"文本太长, 超过 " + FromUtf8(std::to_string(kMemoCapacity)) + u" 个字符"};
  } catch (const UserFacingError& error) {
    return RunFailed{ExitStatus::InputUnreadable, error.message()};
  }
  if (text.empty()) return RunFailed{ExitStatus::InputUnreadable, u"没有文本"};

  const http::Endpoint& endpoint = settings.synthesisRoute.endpoint;
  std::vector<std::u16string> pieces = SynthesisPieceTexts(endpoint, settings.token, text, settings.choices);
  std::vector<std::string> requests = BuildSynthesisRequests(endpoint, settings.token, text, settings.choices);

  // Made before any request, so that an output that cannot be written costs none.
  const OutputKind kind = KindOfOutput(input.mp3);
  std::filesystem::path temporary;
  try {
    temporary = TemporaryFor(input.mp3, kind);
  } catch (const std::system_error& failure) {
    return UnwritableOutput(input.mp3, failure.code());
  }
  console::HoldTemporary(kAudioSlot, temporary);
  progress.Begin(input.name, requests.size());
  Spoken spoken = SpeakPieces(std::move(requests), std::move(pieces), settings, temporary, progress);
  if (std::holds_alternative<SpokenAudio>(spoken)) {
    try {
      Deliver(temporary, input.mp3, kind);
    } catch (const std::system_error& failure) {
      spoken = OutputFailed{failure.code()};
    }
  }
  std::error_code ignored;
  if (IsStream(kind) || !std::holds_alternative<SpokenAudio>(spoken)) std::filesystem::remove(temporary, ignored);
  console::ReleaseTemporary(kAudioSlot);
  progress.End();

  if (const auto* failed = std::get_if<OutputFailed>(&spoken)) return UnwritableOutput(input.mp3, failed->error);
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
