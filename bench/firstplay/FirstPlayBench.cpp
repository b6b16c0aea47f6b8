// The first play of a session as fast as the next: time from the synthesis
// reply's last byte to the player's playing state, for the first synthesis of
// a process against its tenth, through the real handler (its 500 ms wait
// included) and the real media module. Each run is a fresh process, so that
// the first synthesis meets the media libraries unloaded, as a user's does.
//
//   quillora_bench_firstplay MEDIA_MODULE MP3 [RUNS]   (7 runs unless given)
#include <QCoreApplication>
#include <QMediaPlayer>
#include <QProcess>
#include <QPushButton>
#include <QLineEdit>

#include <algorithm>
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
#include "bench/support/OffscreenApplication.h"
#include "platform/http/HttpClient.h"
#include "tests/wire/FakeService.h"
#include "tests/window/FakeServices.h"
#include "tests/window/WindowTestHelpers.h"
#include "ui/LimitedMemo.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double kGoal = 1.1;
constexpr int kSyntheses = 10;

std::string AudioReply(const char* mp3File) {
  std::ifstream file(mp3File, std::ios::binary);
  const std::string body{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// One process: ten syntheses, each from the reply's last byte to playing.
// Prints the first and the tenth in milliseconds.
int MeasureOneProcess(const char* mediaModule, const char* mp3File) {
  OffscreenApplication();
  wire::FakeService service(wire::ServiceSettings{}, wire::ReplyScript{AudioReply(mp3File)});

  testing::FakeWorld world;
  world.endpointOfSynthesis = service.Address();
  world.tls = service.Trust();
  Services services = world.MakeServices();
  Clock::time_point replyRead;
  std::optional<Clock::time_point> playing;
  services.send = [&replyRead](const http::Route& route, const http::BodyLimitFor& bodyLimit, std::string_view request) {
    http::Outcome outcome = http::Send(route, bodyLimit, request);
    replyRead = Clock::now();
    return outcome;
  };
  services.makePlayer = [&playing, players = MediaModulePlayers(QString::fromUtf8(mediaModule))](QObject* owner) {
    std::unique_ptr<AudioPlayer> player = players(owner);
    if (auto* media = owner->findChild<QMediaPlayer*>()) {
      QObject::connect(media, &QMediaPlayer::playbackStateChanged, [&playing](QMediaPlayer::PlaybackState state) {
        if (state == QMediaPlayer::PlayingState) playing = Clock::now();
      });
    }
    return player;
  };

  auto form = std::make_unique<TForm1>(std::move(services));
  form->show();
  testing::Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral("tok"));
  form->findChild<LimitedMemo*>(QStringLiteral("Memo_text"))->setContentText(u"你好");
  auto* generate = form->findChild<QPushButton*>(QStringLiteral("Button2"));

  std::vector<double> times;
  for (int synthesis = 1; synthesis <= kSyntheses; ++synthesis) {
    playing.reset();
    generate->click();
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    while (!playing && Clock::now() < deadline) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!playing) {
      std::fprintf(stderr, "synthesis %d never reached the playing state: %s\n", synthesis,
                   qPrintable((world.prompts->messages + world.prompts->errors).join(u'|')));
      return 1;
    }
    times.push_back(Milliseconds(*playing - replyRead));
  }
  form.reset();
  std::printf("%.3f %.3f\n", times.front(), times.back());
  return 0;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int Compare(const char* self, const char* mediaModule, const char* mp3File, int runs) {
  std::vector<double> first, tenth;
  for (int run = 0; run < runs; ++run) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QString::fromUtf8(self), {QStringLiteral("--one-process"), QString::fromUtf8(mediaModule),
                                          QString::fromUtf8(mp3File)});
    if (!child.waitForFinished(120000) || child.exitCode() != 0) {
      std::fprintf(stderr, "run %d failed\n", run + 1);
      return 1;
    }
    double firstMs = 0, tenthMs = 0;
    if (std::sscanf(child.readAllStandardOutput().constData(), "%lf %lf", &firstMs, &tenthMs) != 2) return 1;
    std::printf("run %d: first %.1f ms, tenth %.1f ms\n", run + 1, firstMs, tenthMs);
    first.push_back(firstMs);
    tenth.push_back(tenthMs);
  }
  const double ratio = Median(first) / Median(tenth);
  std::printf("\nreply's last byte to playing, median of %d processes: first synthesis %.1f ms, tenth %.1f ms: "
              "ratio %.3f, goal %.2f %s\n",
              runs, Median(first), Median(tenth), ratio, kGoal, ratio <= kGoal ? "met" : "MISSED");
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main(int argc, char** argv) {
  int result = 2;
  if (argc == 4 && std::string(argv[1]) == "--one-process") {
    result = quillora::bench::MeasureOneProcess(argv[2], argv[3]);
  } else if (argc == 3 || argc == 4) {
    static int qtArgc = 1;
    QCoreApplication application(qtArgc, argv);
    result = quillora::bench::Compare(argv[0], argv[1], argv[2], argc == 4 ? std::atoi(argv[3]) : 7);
  } else {
    std::fprintf(stderr, "usage: %s MEDIA_MODULE MP3 [RUNS]\n", argv[0]);
  }
  quillora::bench::RunEndOfRunActions();
  return result;
}
