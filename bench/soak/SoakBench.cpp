// No growth: many syntheses in a row in one window, through the real handler
// (Button2Click, its 500 ms wait included) against the fake service and a
// recording player. Resident memory after them against after the first ten,
// and no temporary audio file left once the window is closed.
//
//   quillora_bench_soak [COUNT]   (500 unless given; about 0.55 s each)
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "bench/soak/LoopbackRelay.h"
#include "bench/support/EndOfRun.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/SampleText.h"
#include "tests/support/sound/Mp3Frames.h"
#include "tests/support/wire/FakeService.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

constexpr double kGrowthGoal = 1.05;
constexpr int kWarmUp = 10;
// Well inside the fake service's own lifetime of a minute.
constexpr auto kServiceTurn = std::chrono::seconds(40);

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// 64 KiB of whole frames, for the pieces of the text to join.
std::string AudioReply() {
  std::string body = Id3v2Tag(0);
  while (body.size() < (64u << 10)) body += Frame(kMpeg2Layer3Mono32);
  return "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
         body;
}

int Run(int count) {
  OffscreenApplication();
  LoopbackRelay relay;
  auto service = std::make_unique<wire::FakeService>(wire::ServiceSettings{}, wire::ReplyScript{AudioReply()});
  auto serviceStarted = std::chrono::steady_clock::now();
  relay.SetUpstream(service->Address().port);

  testing::FakeWorld world;
  world.endpointOfSynthesis = {"localhost", relay.Port()};
  world.tls = service->Trust();
  auto form = std::make_unique<TForm1>(world.MakeServices());
  form->show();
  testing::Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral("tok"));
  form->findChild<LimitedMemo*>(QStringLiteral("Memo_text"))->SetContentText(MixedText(LimitedMemo::kUserLimit));
  auto* generate = form->findChild<QPushButton*>(QStringLiteral("Button2"));

  long afterWarmUp = 0;
  for (int synthesis = 1; synthesis <= count; ++synthesis) {
    if (std::chrono::steady_clock::now() - serviceStarted > kServiceTurn) {
      auto next = std::make_unique<wire::FakeService>(wire::ServiceSettings{}, wire::ReplyScript{AudioReply()});
      relay.SetUpstream(next->Address().port);
      service = std::move(next);
      serviceStarted = std::chrono::steady_clock::now();
    }
    generate->click();
    // The fakes' own records are not the window's memory.
    const bool played = world.playerEvents.size() == 2 && world.playerEvents.back() == QStringLiteral("play");
    if (!played || !world.prompts->messages.isEmpty() || !world.prompts->errors.isEmpty()) {
      std::fprintf(stderr, "synthesis %d did not play: %s\n", synthesis,
                   qPrintable((world.prompts->messages + world.prompts->errors).join(u'|')));
      return 1;
    }
    world.playerEvents.clear();
    if (synthesis == kWarmUp) afterWarmUp = ResidentKiB();
    if (synthesis % 50 == 0) {
      std::printf("%4d syntheses: VmRSS %ld KiB\n", synthesis, ResidentKiB());
      std::fflush(stdout);
    }
  }
  const long afterAll = ResidentKiB();
  const std::size_t audioFiles = QDir(world.folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files).size();
  form->close();
  QApplication::processEvents();
  const std::size_t leftAfterClose =
      QDir(world.folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files).size();

  const double ratio = static_cast<double>(afterAll) / static_cast<double>(afterWarmUp);
  std::printf("\nresident memory after %d syntheses %ld KiB, after %d %ld KiB: ratio %.3f, goal %.2f %s\n", count,
              afterAll, kWarmUp, afterWarmUp, ratio, kGrowthGoal, ratio <= kGrowthGoal ? "met" : "MISSED");
  std::printf("temporary audio files: %zu before the close, %zu after it %s\n", audioFiles, leftAfterClose,
              leftAfterClose == 0 ? "met" : "MISSED");
  std::fflush(stdout);
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 500;
  const int result = quillora::bench::Run(count > quillora::bench::kWarmUp ? count : quillora::bench::kWarmUp + 1);
  quillora::bench::RunEndOfRunActions();
  return result;
}
