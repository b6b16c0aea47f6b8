// The request path against a loopback TLS fake of the service, in one process:
// the program's core path of a synthesis (BuildSynthesisRequest, a fresh
// http::Client's Send, the error-report check, WriteWholeFile under a new
// random name; the window's 500 ms wait before playing is left out) and of a
// token request (BuildTokenRequest, Send, CutToken), each against libcurl
// fetching the same URL from the same service with the same TLS settings and
// the reply handled alike.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <variant>

#include "bench/request/CurlFetch.h"
#include "bench/support/RatioReport.h"
#include "bench/support/SampleText.h"
#include "platform/clock/Clock.h"
#include "platform/codepage/Utf.h"
#include "platform/files/FileIo.h"
#include "platform/http/HttpClient.h"
#include "synthesis/RandomName.h"
#include "synthesis/SynthesisReply.h"
#include "synthesis/SynthesisRequest.h"
#include "tests/support/wire/FakeService.h"
#include "token/TokenCut.h"
#include "token/TokenRequestBody.h"

namespace quillora::bench {

namespace {

// The token reply bound and the time-outs the window gives its clients.
constexpr std::size_t kTokenReplyLimit = 1u << 20;
const http::Timeouts kTimeouts{};

constexpr std::size_t kAudioBytes = 64u << 10;
const VoiceChoices kChoices{u"5", u"0", u"5", u"5"};
const std::u16string kToken =
    u"24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1520439999.282335-10792466";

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

const std::u16string& SpokenText() {
  static const std::u16string text = MixedText(1000);
  return text;
}

// Where the replies are written; emptied after each write, outside the timing.
const std::filesystem::path& AudioFolder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "quillora-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void StoreAndDiscard(benchmark::State& state, std::string_view body) {
  const std::filesystem::path path = AudioFolder() / (MakeRandomName() + u".mp3");
  WriteWholeFile(path, body);
  state.PauseTiming();
  std::filesystem::remove(path);
  state.ResumeTiming();
}

std::string Url(const http::Endpoint& endpoint, const std::string& request) {
  const std::size_t start = request.find(' ') + 1;
  const std::string target = request.substr(start, request.find(' ', start) - start);
  return "https://" + endpoint.host + ":" + std::to_string(endpoint.port) + target;
}

void SynthesisCorePath(benchmark::State& state) {
  wire::FakeService service({}, {AudioReply()});
  const http::Endpoint endpoint = service.Address();
  for (auto _ : state) {
    const std::string request = BuildSynthesisRequest(endpoint.host, kToken, SpokenText(), kChoices);
    http::Client client(endpoint, service.Trust(), kTimeouts, SynthesisReplyLimit);
    const http::Outcome outcome = client.Send(request);
    const auto* reply = std::get_if<http::Reply>(&outcome);
    if (reply == nullptr || FindServiceError(reply->contentType, reply->body)) {
      state.SkipWithError("the synthesis failed");
      break;
    }
    StoreAndDiscard(state, reply->body);
  }
}
BENCHMARK(SynthesisCorePath)->Unit(benchmark::kMillisecond)->UseRealTime();

void SynthesisWithCurl(benchmark::State& state) {
  wire::FakeService service({}, {AudioReply()});
  const std::string url = Url(service.Address(), BuildSynthesisRequest("localhost", kToken, SpokenText(), kChoices));
  for (auto _ : state) {
    const std::string body = CurlFetch({url, service.Trust().caFile, {}, {}});
    StoreAndDiscard(state, body);
  }
}
BENCHMARK(SynthesisWithCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string BuildToken(const std::string& host) {
  return BuildTokenRequest(host, MakeBoundary(SystemClock().Now()), u"10792466", u"b0aSk8Ls5cE9R0RZhW8EaNZ6qYUPQkde");
}

void TokenCorePath(benchmark::State& state) {
  wire::FakeService service({}, {TokenReply()});
  const http::Endpoint endpoint = service.Address();
  for (auto _ : state) {
    const std::string request = BuildToken(endpoint.host);
    http::Client client(endpoint, service.Trust(), kTimeouts, http::FixedBodyLimit(kTokenReplyLimit));
    const http::Outcome outcome = client.Send(request);
    const auto* reply = std::get_if<http::Reply>(&outcome);
    if (reply == nullptr || !CutToken(FromUtf8(reply->body))) {
      state.SkipWithError("the token request failed");
      break;
    }
  }
}
BENCHMARK(TokenCorePath)->Unit(benchmark::kMillisecond)->UseRealTime();

void TokenWithCurl(benchmark::State& state) {
  wire::FakeService service({}, {TokenReply()});
  const std::string request = BuildToken(service.Address().host);
  const std::size_t typeStart = request.find("Content-Type: ") + 14;
  const std::string contentType = request.substr(typeStart, request.find("\r\n", typeStart) - typeStart);
  const std::string body = request.substr(request.find("\r\n\r\n") + 4);
  const CurlRequest curl{Url(service.Address(), request), service.Trust().caFile, contentType, body};
  for (auto _ : state) {
    if (!CutToken(FromUtf8(CurlFetch(curl)))) {
      state.SkipWithError("the token request failed");
      break;
    }
  }
}
BENCHMARK(TokenWithCurl)->Unit(benchmark::kMillisecond)->UseRealTime();

const bool kRatios = RegisterRatio("SynthesisCorePath/real_time", "SynthesisWithCurl/real_time", 1.1) &&
                     RegisterRatio("TokenCorePath/real_time", "TokenWithCurl/real_time", 1.1);

}  // namespace

}  // namespace quillora::bench
