// No growth: many syntheses in a row in one window, through the real handler
// (Button2Click, its 500 ms wait included) against the fake service and a
// recording player. Resident memory after them against after the first ten,
// and no temporary audio file left once the window is closed. Given a media
// module, the real player from it plays each synthesis (the fixture's MP3) on
// a private sound server instead, and the growth is taken against the first
// fifty.
//
//   quillora_bench_soak [--media-module MODULE] [COUNT]   (500 unless given; about 0.55 s each)
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "app/MediaModule.h"
#include "bench/soak/LoopbackRelay.h"
#include "bench/support/EndOfRun.h"
#include "bench/support/OffscreenApplication.h"
#include "bench/support/RatioTable.h"
#include "bench/support/ResidentMemory.h"
#include "bench/support/SampleText.h"
#include "tests/support/sound/Mp3Frames.h"
#include "tests/support/sound/SoundServer.h"
#include "tests/support/wire/FakeService.h"
#include "tests/support/window/FakeServices.h"
#include "tests/support/window/WindowDriving.h"
#include "ui/LimitedMemo.h"
#include "ui/Unit1.h"

namespace quillora::bench {

namespace {

constexpr double kGrowthGoal = 1.05;
constexpr int kWarmUp = 10;
// The real player's resident memory still settles over its first few tens
// of opens.
constexpr int kWarmUpOfTheRealPlayer = 50;
// Well inside the fake service's own lifetime of a minute.
constexpr auto kServiceTurn = std::chrono::seconds(40);

// Audio that the real player plays; for the recording player 64 KiB of whole
// frames.
std::string AudioReply(bool playable) {
  std::string body;
  if (playable) {
    std::ifstream fixture(QUILLORA_FIXTURES "/hello.mp3", std::ios::binary);
    body.assign(std::istreambuf_iterator<char>(fixture), std::istreambuf_iterator<char>());
  } else {
    body = Id3v2Tag(0);
    while (body.size() < (64u << 10)) body += Frame(kMpeg2Layer3Mono32);
  }
  return testing::HttpReply("200 OK", "audio/mp3", body);
}

// The real player, its opens and plays noted as the recording player notes
// them once they succeed, so that each synthesis is seen to play.
class NotedPlayer final : public AudioPlayer {
 public:
  NotedPlayer(std::unique_ptr<AudioPlayer> player, QStringList& events) : player_(std::move(player)), events_(events) {}
  void Open(const std::filesystem::path& file) override {
    player_->Open(file);
    events_ << QStringLiteral("open ") + QString::fromStdU16String(file.filename().u16string());
  }
  void Play() override {
    player_->Play();
    events_ << QStringLiteral("play");
  }
  void Stop() override {
    player_->Stop();
    events_ << QStringLiteral("stop");
  }
  void OpenPieces(const std::filesystem::path& file, std::uint64_t audioStart) override {
    player_->OpenPieces(file, audioStart);
  }
  void PiecesReach(std::uint64_t end) override { player_->PiecesReach(end); }
  void EndPieces() override { player_->EndPieces(); }

 private:
  std::unique_ptr<AudioPlayer> player_;
  QStringList& events_;
};

int Run(int count, const std::optional<QString>& mediaModule) {
  OffscreenApplication();
  // Named to this process's sound clients before the player is made.
  std::optional<testing::SoundServer> soundServer;
  if (mediaModule) soundServer.emplace().UseInThisProcess();
  const int warmUp = mediaModule ? kWarmUpOfTheRealPlayer : kWarmUp;
  count = std::max(count, warmUp + 1);
  const std::string reply = AudioReply(mediaModule.has_value());
  LoopbackRelay relay;
  auto service = std::make_unique<wire::FakeService>(wire::ServiceSettings{}, wire::ReplyScript{reply});
  auto serviceStarted = std::chrono::steady_clock::now();
  relay.SetUpstream(service->Address().port);

  testing::FakeWorld world;
  world.endpointOfSynthesis = {"localhost", relay.Port()};
  world.tls = service->Trust();
  Services services = world.MakeServices();
  if (mediaModule) {
    services.makePlayer = [players = MediaModulePlayers(*mediaModule), &world](QObject* owner) {
      return std::make_unique<NotedPlayer>(players(owner), world.playerEvents);
    };
  }
  auto form = std::make_unique<TForm1>(std::move(services));
  form->show();
  testing::Control<QLineEdit>(*form, "Edit_Token")->setText(QStringLiteral("tok"));
  // A text of one request, with the window's own choices: each click is the
  // synthesis that ends with its handler.
  form->findChild<LimitedMemo*>(QStringLiteral("Memo_text"))
      ->SetContentText(MixedTextOfOneRequest(world.endpointOfSynthesis, u"tok", {u"5", u"0", u"5", u"5"}));
  auto* generate = form->findChild<QPushButton*>(QStringLiteral("Button2"));

  long afterWarmUp = 0;
  for (int synthesis = 1; synthesis <= count; ++synthesis) {
    if (std::chrono::steady_clock::now() - serviceStarted > kServiceTurn) {
      auto next = std::make_unique<wire::FakeService>(wire::ServiceSettings{}, wire::ReplyScript{reply});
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
    if (synthesis == warmUp) afterWarmUp = ResidentKiB(getpid());
    if (synthesis % 50 == 0) {
      std::printf("%4d syntheses: VmRSS %ld KiB\n", synthesis, ResidentKiB(getpid()));
      std::fflush(stdout);
    }
  }
  const long afterAll = ResidentKiB(getpid());
  const std::size_t audioFiles = QDir(world.folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files).size();
  form->close();
  QApplication::processEvents();
  const std::size_t leftAfterClose = QDir(world.folder.path()).entryList({QStringLiteral("*.mp3")}, QDir::Files).size();

  std::printf("\n%s\n", mediaModule ? "the real player" : "a recording player");
  PrintRatioHeading();
  PrintRatio("VmRSS after " + std::to_string(count) + " syntheses", "VmRSS after " + std::to_string(warmUp),
             static_cast<double>(afterAll), static_cast<double>(afterWarmUp), "KiB", kGrowthGoal);
  std::printf("temporary audio files: %zu before the close, %zu after it %s\n", audioFiles, leftAfterClose,
              leftAfterClose == 0 ? "met" : "MISSED");
  std::fflush(stdout);
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main(int argc, char** argv) {
  int argument = 1;
  std::optional<QString> mediaModule;
  if (argc > 2 && std::string(argv[1]) == "--media-module") {
    mediaModule = QString::fromLocal8Bit(argv[2]);
    argument = 3;
  }
  const int count = argc > argument ? std::atoi(argv[argument]) : 500;
  int result = 1;
  try {
    result = quillora::bench::Run(count, mediaModule);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
  }
  quillora::bench::RunEndOfRunActions();
  return result;
}
