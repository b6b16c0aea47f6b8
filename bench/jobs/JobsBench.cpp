// A long text's requests with several in flight, as the console program sends
// them: LongSynthesis against the fake service that reads requests as the
// speech service documents them, takes kServiceTime to answer each and, as
// the service does, answers several connections at once. For each number of
// jobs, the whole synthesis (from its start until its end is told, every
// piece in the file) against the fake's own time one after another,
// requests × kServiceTime.
//
//   quillora_bench_jobs
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

#include "bench/support/RatioTable.h"
#include "bench/support/SampleText.h"
#include "platform/files/FileIo.h"
#include "platform/http/HttpClient.h"
#include "synthesis/LongSynthesis.h"
#include "synthesis/SynthesisRequest.h"
#include "tests/support/wire/FakeService.h"

namespace quillora::bench {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kTextLength = 20000;
constexpr auto kServiceTime = 200ms;
const VoiceChoices kChoices{u"5", u"0", u"5", u"5"};
constexpr std::u16string_view kToken = u"24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1520439999.282335-10792466";

struct JobsRun {
  std::size_t jobs;
  double goal;  // of the time against requests × kServiceTime
};
constexpr std::array<JobsRun, 3> kRuns{{{1, 1.1}, {2, 0.55}, {4, 0.3}}};

struct Fetched {
  double seconds = 0;
  std::size_t requests = 0;
};

std::string AudioReply() {
  const std::string audio = ReadWholeFile(QUILLORA_FIXTURES "/hello.mp3");
  return "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: " + std::to_string(audio.size()) + "\r\n\r\n" +
         audio;
}

// The text's synthesis with that many jobs, into the file; nullopt when it
// did not write every piece.
std::optional<Fetched> Synthesize(std::size_t jobs, const std::string& reply, const std::filesystem::path& audio) {
  // A service of its own for each run: the fake ends itself after a minute.
  wire::FakeService service({.speechServiceLimits = true, .concurrentConnections = true},
                            wire::ReplyScript{reply, kServiceTime});
  const http::Route route{service.Address(), service.Trust(), {}};
  std::vector<std::string> requests = BuildSynthesisRequests(route.endpoint, kToken, MixedText(kTextLength), kChoices);
  Fetched fetched{0, requests.size()};

  LongSynthesisSettings settings{route, &http::Send, audio, [](std::function<void()> call) { call(); }};
  settings.jobs = jobs;
  std::promise<LongSynthesisEnd> ended;
  const auto started = std::chrono::steady_clock::now();
  const LongSynthesis synthesis(
      std::move(requests), std::move(settings),
      {[](const PieceStarting&) {}, [](PieceCame) {}, [&ended](const LongSynthesisEnd& end) { ended.set_value(end); }});
  const LongSynthesisEnd end = ended.get_future().get();
  fetched.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::filesystem::remove(audio);
  if (!std::holds_alternative<AllPiecesCame>(end.outcome)) {
    std::fprintf(stderr, "jobs %zu: the synthesis ended after %zu of %zu pieces\n", jobs, end.piecesWritten,
                 end.pieces);
    return std::nullopt;
  }
  return fetched;
}

int Compare() {
  std::string folder = (std::filesystem::temp_directory_path() / "quillora-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) throw std::runtime_error("mkdtemp");
  const std::string reply = AudioReply();
  std::vector<std::pair<JobsRun, Fetched>> figures;
  for (const JobsRun& run : kRuns) {
    const std::optional<Fetched> fetched = Synthesize(run.jobs, reply, std::filesystem::path(folder) / "joined.mp3");
    if (!fetched) return 1;
    figures.emplace_back(run, *fetched);
  }
  std::filesystem::remove_all(folder);

  std::printf("%zu characters in %zu requests\n", kTextLength, figures.front().second.requests);
  PrintRatioHeading();
  for (const auto& [run, fetched] : figures) {
    const double serviceSeconds =
        std::chrono::duration<double>(kServiceTime).count() * static_cast<double>(fetched.requests);
    PrintRatio("the whole synthesis, jobs " + std::to_string(run.jobs),
               std::to_string(fetched.requests) + " requests × " + std::to_string(kServiceTime.count()) + " ms",
               fetched.seconds, serviceSeconds, "s", run.goal);
  }
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main() {
  try {
    return quillora::bench::Compare();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
