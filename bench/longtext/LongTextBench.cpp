// A long text as a listener hears it: the real handler, and the real player
// from the media module on a private sound server, against the fake service
// that reads requests as the speech service documents them and takes
// kServiceTime to answer each, as a real synthesis does. In one window, a text
// of one piece, then a loaded text of 20,000 characters:
//  (a) the click on 生成 to the long text's first sound, against the click to
//      the first sound of the text of one piece;
//  (b) the whole fetch, the click until 生成 is enabled again, against the
//      fake's own time, requests × kServiceTime;
//  (c) resident memory during the long synthesis: its highest sample less
//      what it was before the click.
// The window runs in a process of its own, so that the recording of the
// monitor is neither its memory nor its work.
//
//   quillora_bench_longtext MEDIA_MODULE
#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>

#include "app/MediaModule.h"
#include "bench/longtext/PeakResident.h"
#include "bench/support/EndOfRun.h"
#include "bench/support/HeardProcess.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/RatioTable.h"
#include "bench/support/ResidentMemory.h"
#include "bench/support/SampleText.h"
#include "platform/codepage/Utf.h"
#include "platform/files/FileIo.h"
#include "tests/support/wire/FakeService.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

using namespace std::chrono_literals;
using testing::SoundClock;

constexpr std::size_t kTextLength = 20000;
constexpr auto kServiceTime = 200ms;
constexpr double kFirstSoundGoal = 1.2;
constexpr double kFetchGoal = 1.1;
constexpr double kGrowthGoalMegabytes = 30;
// Long enough for the fixture to sound whole after the click's handler has
// returned, so that the next click starts in silence.
constexpr auto kListen = 2s;
// The first sound of either text comes within this of its click.
constexpr auto kHearBound = 3s;
// The fake service ends itself a minute after it started.
constexpr auto kFetchBound = 60s;
constexpr auto kSamplePeriod = 10ms;

// What the window's process measured, as it prints it for the benchmark's.
struct WindowFigures {
  long long onePieceClick = 0;  // Ticks of the clicks
  long long longTextClick = 0;
  double fetchSeconds = 0;
  std::size_t requests = 0;  // of the long text
  long residentBeforeKiB = 0;
  long residentPeakKiB = 0;
};

// The moment the button is enabled again, the window's events processed
// until then.
class EnabledAgain final : public QObject {
 public:
  explicit EnabledAgain(QPushButton& button) : button_(button) { button_.installEventFilter(this); }

  // nullopt when it is not enabled again within the bound.
  std::optional<SoundClock::time_point> Wait(std::chrono::milliseconds bound) {
    QTimer::singleShot(bound, &loop_, &QEventLoop::quit);
    loop_.exec();
    return moment_;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange && button_.isEnabled() && !moment_) {
      moment_ = SoundClock::now();
      loop_.quit();
    }
    return false;
  }

 private:
  QPushButton& button_;
  QEventLoop loop_;
  std::optional<SoundClock::time_point> moment_;
};

bool Refused(const testing::FakeWorld& world, const char* what) {
  if (world.prompts->messages.isEmpty() && world.prompts->errors.isEmpty()) return false;
  std::fprintf(stderr, "%s: %s\n", what, qPrintable((world.prompts->messages + world.prompts->errors).join(u'|')));
  return true;
}

// The text of one piece, clicked on and heard whole: the moment of the
// click, or nullopt when it was not one request that succeeded.
std::optional<SoundClock::time_point> SynthesizeOnePiece(const TForm1& form, const testing::FakeWorld& world,
                                                         const wire::FakeService& service) {
  const std::size_t requests = service.Requests().size();
  const SoundClock::time_point clicked = SoundClock::now();
  testing::Click(form, "Button2");
  Idle(kListen);
  if (Refused(world, "the text of one piece") || service.Requests().size() != requests + 1) return std::nullopt;
  return clicked;
}

// The program's side, in its own process: prints the WindowFigures.
int WindowProcess(const char* mediaModule) {
  OffscreenApplication();
  wire::ServiceSettings settings;
  settings.speechServiceLimits = true;
  const std::string reply = testing::HttpReply("200 OK", "audio/mp3", ReadWholeFile(QUILLORA_FIXTURES "/hello.mp3"));
  wire::FakeService service(settings, wire::ReplyScript{reply, kServiceTime});

  testing::FakeWorld world;
  world.endpointOfSynthesis = service.Address();
  world.tls = service.Trust();
  Services services = world.MakeServices();
  services.makePlayer = MediaModulePlayers(QString::fromUtf8(mediaModule));
  TForm1 form(std::move(services));
  form.show();
  testing::Control<QLineEdit>(form, "Edit_Token")->setText(QStringLiteral("24.token"));
  auto* generate = testing::Control<QPushButton>(form, "Button2");

  WindowFigures figures;
  testing::Control<LimitedMemo>(form, "Memo_text")->SetContentText(u"你好");
  // The first synthesis loads the media libraries during its wait; the long
  // text comes after one, so the text it is compared with does too.
  if (!SynthesizeOnePiece(form, world, service)) return 1;
  const std::optional<SoundClock::time_point> onePieceClicked = SynthesizeOnePiece(form, world, service);
  if (!onePieceClicked) return 1;
  figures.onePieceClick = Ticks(*onePieceClicked);

  // Loaded as a user loads it: 导入文本 and a UTF-8 file.
  const QString file = world.FilePath(QStringLiteral("long.txt"));
  std::ofstream(file.toStdString(), std::ios::binary) << ToUtf8(MixedText(kTextLength));
  world.prompts->fileAnswers = {file};
  testing::Click(form, "Button5");
  Idle(kListen);

  const std::size_t requestsBefore = service.Requests().size();
  EnabledAgain enabledAgain(*generate);
  figures.residentBeforeKiB = ResidentKiB(getpid());
  PeakResident peak(kSamplePeriod);
  const SoundClock::time_point clicked = SoundClock::now();
  testing::Click(form, "Button2");
  const std::optional<SoundClock::time_point> ended =
      generate->isEnabled() ? std::nullopt : enabledAgain.Wait(kFetchBound);
  figures.residentPeakKiB = peak.StopKiB();
  if (Refused(world, "the long text")) return 1;
  if (!ended) {
    std::fprintf(stderr, "the long text's synthesis did not go on after the click, or did not end\n");
    return 1;
  }
  figures.longTextClick = Ticks(clicked);
  figures.fetchSeconds = std::chrono::duration<double>(*ended - clicked).count();
  figures.requests = service.Requests().size() - requestsBefore;
  std::printf("%lld %lld %.6f %zu %ld %ld\n", figures.onePieceClick, figures.longTextClick, figures.fetchSeconds,
              figures.requests, figures.residentBeforeKiB, figures.residentPeakKiB);
  std::fflush(stdout);
  return 0;
}

std::optional<WindowFigures> ParseFigures(const QByteArray& output) {
  WindowFigures figures;
  if (std::sscanf(output.constData(), "%lld %lld %lf %zu %ld %ld", &figures.onePieceClick, &figures.longTextClick,
                  &figures.fetchSeconds, &figures.requests, &figures.residentBeforeKiB, &figures.residentPeakKiB) != 6)
    return std::nullopt;
  return figures;
}

double Megabytes(long kibibytes) { return static_cast<double>(kibibytes) * 1024 / 1e6; }

int Compare(const char* self, const char* mediaModule) {
  testing::SoundServer server;
  testing::MonitorRecording monitor(server);
  const std::optional<Ran> run =
      RunToEnd(QString::fromUtf8(self), {QStringLiteral("--window"), QString::fromUtf8(mediaModule)},
               SoundClientEnvironment(server), "the window's run");
  if (!run) return 1;
  const std::optional<WindowFigures> figures = ParseFigures(run->output);
  if (!figures) return 1;
  const std::optional<double> onePiece = MillisecondsToSound(monitor, FromTicks(figures->onePieceClick), kHearBound);
  const std::optional<double> longText = MillisecondsToSound(monitor, FromTicks(figures->longTextClick), kHearBound);

  const double serviceSeconds =
      std::chrono::duration<double>(kServiceTime).count() * static_cast<double>(figures->requests);
  const std::string characters = std::to_string(kTextLength) + " characters";
  std::printf("%s in %zu requests\n", characters.c_str(), figures->requests);
  PrintRatioHeading();
  if (onePiece && longText) {
    PrintRatio("click to first sound, " + characters, "click to first sound, one piece", *longText, *onePiece, "ms",
               kFirstSoundGoal);
  }
  PrintRatio("click until 生成 is enabled again",
             std::to_string(figures->requests) + " requests × " + std::to_string(kServiceTime.count()) + " ms",
             figures->fetchSeconds, serviceSeconds, "s", kFetchGoal);
  PrintGrowth("highest VmRSS during the synthesis", "VmRSS before the click", Megabytes(figures->residentPeakKiB),
              Megabytes(figures->residentBeforeKiB), "MB", kGrowthGoalMegabytes);
  if (onePiece && longText) return 0;
  std::fprintf(stderr, "no sound heard within %lld s of the click on 生成 of the %s\n",
               static_cast<long long>(std::chrono::seconds(kHearBound).count()),
               onePiece ? "long text" : "text of one piece");
  return 1;
}

}  // namespace

}  // namespace quillora::bench

int main(int argc, char** argv) {
  int result = 2;
  try {
    if (argc == 3 && std::string(argv[1]) == "--window") {
      result = quillora::bench::WindowProcess(argv[2]);
    } else if (argc == 2) {
      static int qtArgc = 1;
      QCoreApplication application(qtArgc, argv);
      result = quillora::bench::Compare(argv[0], argv[1]);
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
