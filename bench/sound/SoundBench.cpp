// Sound as soon as it is asked for, timed where a listener hears it: the
// first non-silent sample on the monitor of a private sound server's null
// sink. (a) The click on 播放 to its first sound; (b) the synthesis reply's
// last byte to the first sound of 生成, less the half second the window waits
// by design. Both against a fresh `gst-launch-1.0 playbin` process of the same
// file, start to first sound. Each run of the program is a fresh process, so
// that its first synthesis meets the media libraries unloaded, as a user's
// does; runs of the program and of the baseline alternate.
//
//   quillora_bench_sound MEDIA_MODULE MP3 [RUNS]   (7 runs unless given)
#include <QCoreApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MediaModule.h"
#include "bench/support/EndOfRun.h"
#include "bench/support/HeardProcess.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/RatioTable.h"
#include "platform/http/HttpClient.h"
#include "tests/support/sound/SoundServer.h"
#include "tests/support/wire/FakeService.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

using namespace std::chrono_literals;
using testing::SoundClock;

constexpr double kGoal = 1.0;
// Long enough for the fixture to sound whole.
constexpr auto kListen = 2500ms;

std::string AudioReply(const char* mp3File) {
  std::ifstream file(mp3File, std::ios::binary);
  const std::string body{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

// The program's side of one run, in its own process: 生成, then 播放 once the
// reply has sounded. Prints when the reply's last byte was read and when 播放
// was clicked, in steady-clock nanoseconds.
int OneProcess(const char* mediaModule, const char* mp3File) {
  OffscreenApplication();
  wire::FakeService service(wire::ServiceSettings{}, wire::ReplyScript{AudioReply(mp3File)});
  testing::FakeWorld world;
  world.endpointOfSynthesis = service.Address();
  world.tls = service.Trust();
  Services services = world.MakeServices();
  SoundClock::time_point replyRead;
  services.send = [&replyRead](const http::Route& route, const http::BodyLimitFor& bodyLimit,
                               std::string_view request) {
    http::Outcome outcome = http::Send(route, bodyLimit, request);
    replyRead = SoundClock::now();
    return outcome;
  };
  services.makePlayer = MediaModulePlayers(QString::fromUtf8(mediaModule));

  auto form = std::make_unique<TForm1>(std::move(services));
  form->show();
  testing::Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral("tok"));
  form->findChild<LimitedMemo*>(QStringLiteral("Memo_text"))->SetContentText(u"你好");
  testing::Click(*form, "Button2");
  if (!world.prompts->messages.isEmpty()) {
    std::fprintf(stderr, "生成 failed: %s\n", qPrintable(world.prompts->messages.join(u'|')));
    return 1;
  }
  Idle(kListen);
  const SoundClock::time_point played = SoundClock::now();
  testing::Click(*form, "Button8");
  Idle(kListen);
  form.reset();
  std::printf("%lld %lld\n", Ticks(replyRead), Ticks(played));
  return 0;
}

int Compare(const char* self, const char* mediaModule, const char* mp3File, int runs) {
  testing::SoundServer server;
  testing::MonitorRecording monitor(server);
  const QProcessEnvironment environment = SoundClientEnvironment(server);
  const QString uri = QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(mp3File)).absoluteFilePath()).toString();
  const auto firstSound = [&monitor](SoundClock::time_point from) {
    return MillisecondsToSound(monitor, from, kListen);
  };

  std::vector<double> baseline, play, generate;
  for (int run = 1; run <= runs; ++run) {
    const std::optional<Ran> launch = RunToEnd(
        QStringLiteral("gst-launch-1.0"),
        {QStringLiteral("-q"), QStringLiteral("playbin"), QStringLiteral("uri=") + uri}, environment, "gst-launch-1.0");
    if (!launch) return 1;
    const std::optional<double> launchMs = firstSound(launch->started);

    const std::optional<Ran> program =
        RunToEnd(QString::fromUtf8(self),
                 {QStringLiteral("--one-process"), QString::fromUtf8(mediaModule), QString::fromUtf8(mp3File)},
                 environment, "the program's run");
    if (!program) return 1;
    long long replyRead = 0, played = 0;
    if (std::sscanf(program->output.constData(), "%lld %lld", &replyRead, &played) != 2) return 1;
    const std::optional<double> generateMs = firstSound(FromTicks(replyRead));
    const std::optional<double> playMs = firstSound(FromTicks(played));
    if (!launchMs || !generateMs || !playMs) {
      std::fprintf(stderr, "run %d: no sound heard\n", run);
      return 1;
    }
    baseline.push_back(*launchMs);
    generate.push_back(*generateMs - Milliseconds(kWaitBeforePlaying));
    play.push_back(*playMs);
    std::printf("run %d: gst-launch-1.0 %.1f ms; 播放 %.1f ms; 生成 %.1f ms after the reply (%.1f beyond the wait)\n",
                run, baseline.back(), play.back(), *generateMs, generate.back());
  }
  std::printf("\nto the first sound, medians of %d runs each\n", runs);
  PrintRatioHeading();
  const char* const launched = "a fresh gst-launch-1.0 playbin";
  PrintRatio("click on 播放 to its sound", launched, Median(play), Median(baseline), "ms", kGoal);
  PrintRatio("reply's end to 生成's sound, less the wait", launched, Median(generate), Median(baseline), "ms", kGoal);
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main(int argc, char** argv) {
  int result = 2;
  try {
    if (argc == 4 && std::string(argv[1]) == "--one-process") {
      result = quillora::bench::OneProcess(argv[2], argv[3]);
    } else if (argc == 3 || argc == 4) {
      static int qtArgc = 1;
      QCoreApplication application(qtArgc, argv);
      result = quillora::bench::Compare(argv[0], argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 7);
    } else {
      std::fprintf(stderr, "usage: %s MEDIA_MODULE MP3 [RUNS]\n", argv[0]);
    }
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    result = 1;
  }
  quillora::bench::RunEndOfRunActions();
  return result;
}
