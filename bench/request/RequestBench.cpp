// The request path against a loopback TLS fake of the service, in one process:
// the program's core operations of a synthesis (SynthesizeSpeech: the request
// of a text that fits one, built beforehand as the window builds it, sent by
// http::Send, the reply checked for an error report and written to a new
// temporary audio file; the window's 500 ms wait before playing is left out) and of a token request (RequestToken: the
// request built and sent, the token cut and the reply masked), each against libcurl fetching the same URL from the same
// service with the same TLS settings and the reply handled alike.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "bench/request/CurlFetch.h"
#include "bench/support/RatioReport.h"
#include "bench/support/SampleText.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/Utf.h"
#include "platform/files/FileIo.h"
#include "platform/http/HttpClient.h"
#include "synthesis/RandomName.h"
#include "synthesis/SpeechSynthesis.h"
#include "synthesis/SynthesisRequest.h"
#include "synthesis/TempAudio.h"
#include "tests/support/wire/FakeService.h"
#include "token/ReplyMasking.h"
#include "token/TokenCut.h"
#include "token/TokenRequest.h"
#include "token/TokenRequestBody.h"

namespace quillora::bench {

namespace {

constexpr std::size_t kAudioBytes = 64u << 10;
const VoiceChoices kChoices{u"5", u"0", u"5", u"5"};
const std::u16string kToken = u"24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1520439999.282335-10792466";

std::string HttpReply(const std::string& contentType, const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\n\r\n" + body;
}

std::string AudioReply() { return HttpReply("audio/mp3", "ID3" + std::string(kAudioBytes - 3, '\x55')); }

std::string TokenReply() {
  return HttpReply("application/json",
                   "{\"access_token\":\"" + ToUtf8(kToken) +
                       "\",\"session_key\":\"9mzdDZXu3dENdFZQurfg0Vz8slgSgvvOAUebNFzyzcpQSsSXbJJ5ZkK+KLcwbRTbH/a4"
                       "kN1nHaOLGX1d8zbSw2FJrLOu\",\"scope\":\"audio_voice_assistant_get public\","
                       "\"refresh_token\":\"25.e5b0d5b5b1b0f3f5\",\"session_secret\":\"a5a5a5a5\","
                       "\"expires_in\":2592000}");
}

// As much of the sample as one request to the endpoint holds: a longer text
// is several requests, and the comparison is of one.
std::u16string SpokenText(const http::Endpoint& endpoint) { return MixedTextOfOneRequest(endpoint, kToken, kChoices); }

// Where the replies are written; emptied after each write, outside the timing.
const std::filesystem::path& AudioFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillora-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void Discard(benchmark::State& state, const std::filesystem::path& path) {
  state.PauseTiming();
  std::filesystem::remove(path);
  state.ResumeTiming();
}

std::string Url(const http::Endpoint& endpoint, const std::string& request) {
  const std::size_t start = request.find(' ') + 1;
  const std::string target = request.substr(start, request.find(' ', start) - start);
  return "https://" + endpoint.host + ":" + std::to_string(endpoint.port) + target;
}

// The time-outs are the ones the program gives its requests.
void SynthesisCorePath(benchmark::State& state) {
  wire::FakeService service({}, {AudioReply()});
  const std::string request =
      BuildSynthesisRequests(service.Address(), kToken, SpokenText(service.Address()), kChoices).front();
  const SynthesisContext context{{service.Address(), service.Trust(), {}}, &http::Send, AudioFolder()};
  for (auto _ : state) {
    const SynthesisResult result = SynthesizeSpeech(request, context);
    const auto* written = std::get_if<AudioWritten>(&result);
    if (written == nullptr) {
      state.SkipWithError("the synthesis failed");
      break;
    }
    Discard(state, written->path);
  }
}
BENCHMARK(SynthesisCorePath)->Unit(benchmark::kMillisecond)->UseRealTime();

void SynthesisWithCurl(benchmark::State& state) {
  wire::FakeService service({}, {AudioReply()});
  const std::string request =
      BuildSynthesisRequest(service.Address().host, kToken, SpokenText(service.Address()), kChoices);
  const std::string url = Url(service.Address(), request);
  for (auto _ : state) {
    const std::string body = CurlFetch({url, service.Trust().caFile, {}, {}});
    const std::filesystem::path path = TempAudioPath(AudioFolder(), MakeRandomName());
    WritePrivateFile(path, body);
    Discard(state, path);
  }
}
BENCHMARK(SynthesisWithCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr std::u16string_view kAppId = u"10792466";
constexpr std::u16string_view kSecretKey = u"b0aSk8Ls5cE9R0RZhW8EaNZ6qYUPQkde";

void TokenCorePath(benchmark::State& state) {
  wire::FakeService service({}, {TokenReply()});
  const http::Route route{service.Address(), service.Trust(), {}};
  const http::Sender send = &http::Send;
  for (auto _ : state) {
    const TokenRequestResult result = RequestToken(route, send, kAppId, kSecretKey, SystemClock());
    if (!std::holds_alternative<TokenFound>(result.outcome)) {
      state.SkipWithError("the token request failed");
      break;
    }
  }
}
BENCHMARK(TokenCorePath)->Unit(benchmark::kMillisecond)->UseRealTime();

void TokenWithCurl(benchmark::State& state) {
  wire::FakeService service({}, {TokenReply()});
  const std::string request =
      BuildTokenRequest(service.Address().host, MakeBoundary(SystemClock().Now()), kAppId, kSecretKey);
  const std::size_t typeStart = request.find("Content-Type: ") + 14;
  const std::string contentType = request.substr(typeStart, request.find("\r\n", typeStart) - typeStart);
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  const CurlRequest curl{Url(service.Address(), request), service.Trust().caFile, contentType, body};
  for (auto _ : state) {
    const std::u16string reply = FromUtf8(CurlFetch(curl));
    const std::optional<std::u16string> token = CutToken(reply);
    if (!token) {
      state.SkipWithError("the token request failed");
      break;
    }
    benchmark::DoNotOptimize(MaskReply(reply, *token));
  }
}
BENCHMARK(TokenWithCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRatios = RegisterRatio("SynthesisCorePath/real_time", "SynthesisWithCurl/real_time", 1.1) &&
                     RegisterRatio("TokenCorePath/real_time", "TokenWithCurl/real_time", 1.1);

}  // namespace

}  // namespace quillora::bench
