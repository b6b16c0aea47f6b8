// A run of many pieces as the window feeds them to the player: LongTextRun
// over the real player from the media module on a private sound server, each
// request answered at once with tests/fixtures/hello.mp3, so that the pieces
// come far faster than they play, as from a fast service:
//  (a) resident memory during a run of kPieces pieces, its highest sample
//      from the run's start until a while after its last piece came, less
//      what it was before the run;
//  (b) the same for a second such run during which 播放 is pressed
//      (PlayFromStart) kPresses times after the first piece and as many
//      after half the pieces;
//  (c) the time the window's thread spends in those presses with half the
//      pieces in the file, against the same with the first piece alone.
//
//   quillora_bench_pieces MEDIA_MODULE
#include <QMetaObject>
#include <QTemporaryDir>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/MediaModule.h"
#include "bench/longtext/PeakResident.h"
#include "bench/support/EndOfRun.h"
#include "bench/support/HeardProcess.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/RatioTable.h"
#include "bench/support/ResidentMemory.h"
#include "tests/support/sound/SoundServer.h"
#include "ui/LongTextRun.h"
#include "ui/MediaPlayerWidget.h"

namespace quillora::bench {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kPieces = 20000;
constexpr double kGrowthGoalMegabytes = 10;
constexpr double kPlayGoal = 1.5;
constexpr auto kSamplePeriod = 10ms;
// The run plays on this long after its last piece came before the sampling
// ends, so that what the player does with the pieces far ahead is counted.
constexpr auto kPlayingOn = 3s;
// 播放 is pressed this many times after the first piece and as many after
// half the pieces.
constexpr int kPresses = 3;
// The warm-up's run: the media libraries loaded and the sound server met once.
constexpr std::size_t kWarmUpPieces = 3;
constexpr auto kWarmUpPlays = 1500ms;

std::string Fixture() {
  std::ifstream file(QUILLORA_FIXTURES "/hello.mp3", std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The service's answer to every request, at once.
http::Sender AnsweredAtOnce() {
  return [audio = Fixture()](const http::Route&, const http::BodyLimitFor&, std::string_view) -> http::Outcome {
    return http::Reply{200, "audio/mp3", audio, false};
  };
}

struct RunFigures {
  long residentBeforeKiB = 0;
  long residentPeakKiB = 0;
  double fetchSeconds = 0;
  std::uint64_t fileBytes = 0;
  std::vector<double> earlyPressMs, latePressMs;
  std::uint64_t latePressFileBytes = 0;  // what the file held at the first late press
};

class PieceRun {
 public:
  PieceRun(MediaPlayerWidget& player, const std::filesystem::path& file, std::size_t pieces, bool press)
      : pieces_(pieces), press_(press) {
    LongTextRun::Window window;
    window.showProgress = [](const QString&) {};
    window.audioBegins = [](const std::filesystem::path&) {};
    window.pieceCame = [this](const PieceCame& came) { Came(came); };
    window.ended = [this](const LongSynthesisEnd& end) {
      ended_ = end;
      endedAt_ = std::chrono::steady_clock::now();
    };
    started_ = std::chrono::steady_clock::now();
    run_ = std::make_unique<LongTextRun>(std::vector<std::string>(pieces, "x"), http::Route{}, AnsweredAtOnce(), file,
                                         player, std::move(window));
  }

  // Processes the window's events until the last piece has come; false when
  // the run did not end with every piece.
  bool WaitForTheEnd() {
    while (!ended_) Idle(50ms);
    return std::holds_alternative<AllPiecesCame>(ended_->outcome) && ended_->piecesWritten == pieces_;
  }

  void Stop() { run_->Stop(); }

  double FetchSeconds() const { return std::chrono::duration<double>(endedAt_ - started_).count(); }
  std::uint64_t FileBytes() const { return fileBytes_; }
  const std::vector<double>& EarlyPressMs() const { return earlyPressMs_; }
  const std::vector<double>& LatePressMs() const { return latePressMs_; }
  std::uint64_t LatePressFileBytes() const { return latePressFileBytes_; }

 private:
  // 播放 is pressed as a click would: after the steps already posted.
  void Came(const PieceCame& came) {
    fileBytes_ = came.fileSize;
    if (!press_) return;
    const bool early = came.index < kPresses;
    const bool late = came.index >= pieces_ / 2 && came.index < pieces_ / 2 + kPresses;
    if (!early && !late) return;
    QMetaObject::invokeMethod(
        run_.get(),
        [this, early] {
          if (!early && latePressFileBytes_ == 0) latePressFileBytes_ = fileBytes_;
          const auto pressed = std::chrono::steady_clock::now();
          run_->PlayFromStart();
          const double ms =
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
          (early ? earlyPressMs_ : latePressMs_).push_back(ms);
        },
        Qt::QueuedConnection);
  }

  std::size_t pieces_;
  bool press_;
  std::unique_ptr<LongTextRun> run_;
  std::optional<LongSynthesisEnd> ended_;
  std::chrono::steady_clock::time_point started_, endedAt_;
  std::uint64_t fileBytes_ = 0;
  std::vector<double> earlyPressMs_, latePressMs_;
  std::uint64_t latePressFileBytes_ = 0;
};

std::optional<RunFigures> Measure(MediaPlayerWidget& player, const std::filesystem::path& file, bool press) {
  RunFigures figures;
  figures.residentBeforeKiB = ResidentKiB(getpid());
  PeakResident peak(kSamplePeriod);
  PieceRun run(player, file, kPieces, press);
  const bool whole = run.WaitForTheEnd();
  Idle(kPlayingOn);
  figures.residentPeakKiB = peak.StopKiB();
  player.Stop();
  std::filesystem::remove(file);
  if (!whole) {
    std::fprintf(stderr, "the run did not end with its %zu pieces\n", kPieces);
    return std::nullopt;
  }
  figures.fetchSeconds = run.FetchSeconds();
  figures.fileBytes = run.FileBytes();
  figures.earlyPressMs = run.EarlyPressMs();
  figures.latePressMs = run.LatePressMs();
  figures.latePressFileBytes = run.LatePressFileBytes();
  return figures;
}

double Megabytes(long kibibytes) { return static_cast<double>(kibibytes) * 1024 / 1e6; }

int Run(const char* mediaModule) {
  OffscreenApplication();
  testing::SoundServer server;
  server.UseInThisProcess();
  const QTemporaryDir folder;
  const std::filesystem::path path = folder.path().toStdString();
  MediaPlayerWidget player;
  player.SetBackendFactory(MediaModulePlayers(QString::fromUtf8(mediaModule)));
  {
    PieceRun warmUp(player, path / "warm-up.mp3", kWarmUpPieces, false);
    if (!warmUp.WaitForTheEnd()) return 1;
    Idle(kWarmUpPlays);
    player.Stop();
  }
  Idle(500ms);
  const std::optional<RunFigures> plain = Measure(player, path / "plain.mp3", false);
  if (!plain) return 1;
  const std::optional<RunFigures> pressed = Measure(player, path / "pressed.mp3", true);
  if (!pressed || pressed->earlyPressMs.size() != kPresses || pressed->latePressMs.size() != kPresses) return 1;

  const std::string pieces = std::to_string(kPieces) + " pieces";
  std::printf(
      "%s came in %.1f s, %.1f MB of audio; in the second run in %.1f s, 播放 pressed with %.1f MB in "
      "the file\n",
      pieces.c_str(), plain->fetchSeconds, static_cast<double>(plain->fileBytes) / 1e6, pressed->fetchSeconds,
      static_cast<double>(pressed->latePressFileBytes) / 1e6);
  PrintRatioHeading();
  PrintGrowth("highest VmRSS during a run of " + pieces, "VmRSS before it", Megabytes(plain->residentPeakKiB),
              Megabytes(plain->residentBeforeKiB), "MB", kGrowthGoalMegabytes);
  PrintGrowth("the same, 播放 pressed during it", "VmRSS before it", Megabytes(pressed->residentPeakKiB),
              Megabytes(pressed->residentBeforeKiB), "MB", kGrowthGoalMegabytes);
  PrintRatio("播放 with half the pieces come, in the window's thread", "the same with the first piece alone",
             Median(pressed->latePressMs), Median(pressed->earlyPressMs), "ms", kPlayGoal);
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main(int argc, char** argv) {
  int result = 2;
  try {
    if (argc == 2) {
      result = quillora::bench::Run(argv[1]);
    } else {
      std::fprintf(stderr, "usage: %s MEDIA_MODULE\n", argv[0]);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    result = 1;
  }
  quillora::bench::RunEndOfRunActions();
  return result;
}
