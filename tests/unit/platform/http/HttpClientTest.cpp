#include "platform/http/HttpClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/asio/ip/address_v4.hpp>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/wire/FakeService.h"
#include "tests/support/wire/NeverAccepting.h"
#include "tests/support/wire/WireCase.h"
#include "tests/support/wire/WireRun.h"

namespace quillora::http {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// What reading one reply may hold at its peak: the body string, which never
// grows past its bound, and the smaller one it is copied from while it grows,
// and beyond that a fixed allowance for the framing buffer (kFramingAllowance)
// and the client's own objects.
std::size_t ReplyMemoryBound(std::size_t maxBody) { return 2 * maxBody + 512 * 1024; }

// Each file of cases/http is one reply framing or failure: the client must
// send the case's request exactly, make of the reply what the case says, and
// hold no more memory than the reply's bounds allow, whatever the peer sends.
class HttpWireCase : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(HttpWireCase, SendsTheRequestAndReadsTheReply) {
  const wire::WireCase wireCase = wire::LoadWireCase(GetParam());
  ASSERT_TRUE(wireCase.result) << "an http case states its result";
  const wire::WireRun run = wire::RunWireCase(wireCase, wireCase.request);
  EXPECT_TRUE(wire::OutcomeMatches(*wireCase.result, run.outcome));
  EXPECT_LE(run.peakAllocation, ReplyMemoryBound(wireCase.client.maxBody));

  // No request may leave before the peer has been verified.
  const bool verifiedPeer =
      !wireCase.closedPort && !(wireCase.result->failure && wireCase.result->kind == FailureKind::Tls);
  if (verifiedPeer)
    EXPECT_THAT(run.requests, ElementsAre(wireCase.request));
  else
    EXPECT_THAT(run.requests, IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, HttpWireCase,
                         ::testing::ValuesIn(wire::WireCaseFiles(std::filesystem::path(QUILLORA_WIRE_CASES) / "http")),
                         wire::WireCaseTestName);

const std::string kRequest = "GET / HTTP/1.1\r\nHost: localhost\r\n\r\n";

FailureKind KindOf(const Outcome& outcome) {
  const auto* failure = std::get_if<Failure>(&outcome);
  return failure != nullptr ? failure->kind : throw std::logic_error("a reply, not a failure");
}

TEST(HttpClientTrust, SystemStoreDoesNotTrustTheTestAuthority) {
  wire::FakeService service({}, {"HTTP/1.1 204 No Content\r\n\r\n"});
  EXPECT_EQ(KindOf(Send({service.Address(), TlsSettings{}, {}}, FixedBodyLimit(1024), kRequest)), FailureKind::Tls);
  service.Stop();
  EXPECT_THAT(service.Requests(), IsEmpty());
}

TEST(HttpClientTrust, MissingAuthorityFileIsATlsFailure) {
  const Route route{{"localhost", wire::ClosedPort()}, {"/nonexistent/ca.pem"}, {}};
  EXPECT_EQ(KindOf(Send(route, FixedBodyLimit(1024), kRequest)), FailureKind::Tls);
}

// The authorities are read when a request first needs them and kept, so later
// requests do not load them again; a file that could not be read is tried
// again by the next request.
TEST(HttpClientTrust, AuthorityFileIsReadUntilItHasLoadedThenKept) {
  wire::FakeService service({}, {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"});
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quillora-trust-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::filesystem::path authority = folder / "ca.pem";
  const auto send = [&] { return Send({service.Address(), {authority}, {}}, FixedBodyLimit(1024), kRequest); };

  EXPECT_EQ(KindOf(send()), FailureKind::Tls);
  std::filesystem::copy_file(service.Trust().caFile, authority);
  EXPECT_TRUE(std::holds_alternative<Reply>(send()));
  std::filesystem::remove_all(folder);
  EXPECT_TRUE(std::holds_alternative<Reply>(send()));
}

struct TypedLimitCase {
  const char* label;
  std::string reply;
  std::vector<std::string> asked;   // the types the limit was chosen for
  std::optional<std::string> body;  // of the reply; none for a failure
  bool cut = false;
};

void PrintTo(const TypedLimitCase& c, std::ostream* out) { *out << c.label; }

class HttpClientBodyLimit : public ::testing::TestWithParam<TypedLimitCase> {};

// The limit is chosen once the final reply's headers are in, by its type: a
// text here is cut at 4 bytes, anything else may have 16.
TEST_P(HttpClientBodyLimit, IsChosenByTheTypeOfTheFinalReply) {
  wire::FakeService service({}, {GetParam().reply});
  std::vector<std::string> asked;
  const BodyLimitFor limit = [&asked](std::string_view type) {
    asked.emplace_back(type);
    return type.starts_with("text/") ? BodyLimit{4, true} : BodyLimit{16, false};
  };
  const Outcome outcome = Send({service.Address(), service.Trust(), {}}, limit, kRequest);
  EXPECT_EQ(asked, GetParam().asked);
  const auto* reply = std::get_if<Reply>(&outcome);
  ASSERT_EQ(reply != nullptr, GetParam().body.has_value());
  if (reply == nullptr) return;
  EXPECT_EQ(reply->body, *GetParam().body);
  EXPECT_EQ(reply->cut, GetParam().cut);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, HttpClientBodyLimit,
    ::testing::Values(
        TypedLimitCase{"textCut",
                       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\n"
                       "Content-Length: 10\r\n\r\n0123456789",
                       {"text/plain; charset=utf-8"},
                       "0123",
                       true},
        TypedLimitCase{"otherTypeWhole",
                       "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: 10\r\n\r\n0123456789",
                       {"audio/mp3"},
                       "0123456789",
                       false},
        TypedLimitCase{
            "noTypeWhole", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n0123456789", {""}, "0123456789", false},
        TypedLimitCase{"otherTypeTooLarge",
                       "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: 17\r\n\r\n0123456789abcdefg",
                       {"audio/mp3"},
                       std::nullopt},
        TypedLimitCase{"statusFailureAsksNothing",
                       "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 4\r\n\r\ngone",
                       {},
                       std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// Reaches the fake service whatever the host is called.
Resolver ToService(const wire::FakeService& service) {
  return [port = service.Address().port](const std::string&, std::uint16_t, std::chrono::steady_clock::time_point) {
    return std::variant<Addresses, Failure>(Addresses{{boost::asio::ip::address_v4::loopback(), port}});
  };
}

struct NameCase {
  const char* label;
  wire::CertificateKind certificate;
  const char* host;
  bool accepted;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

class HttpClientHostName : public ::testing::TestWithParam<NameCase> {};

// A wildcard stands for a whole label only: f*.example.com names nothing.
TEST_P(HttpClientHostName, IsCheckedAgainstTheCertificate) {
  wire::FakeService service({wire::TlsVersion::V1_2, wire::TlsVersion::V1_2, GetParam().certificate},
                            {"HTTP/1.1 204 No Content\r\n\r\n"});
  const Route route{{GetParam().host, service.Address().port}, service.Trust(), {}};
  const Outcome outcome = SendResolvedBy(ToService(service), route, FixedBodyLimit(1024), kRequest);
  service.Stop();
  if (GetParam().accepted) {
    EXPECT_TRUE(std::holds_alternative<Reply>(outcome)) << std::get<Failure>(outcome).detail;
    EXPECT_THAT(service.ServerNames(), ElementsAre(GetParam().host));
  } else {
    ASSERT_TRUE(std::holds_alternative<Failure>(outcome)) << "the name was taken for the certificate's";
    EXPECT_EQ(KindOf(outcome), FailureKind::Tls);
    EXPECT_THAT(service.Requests(), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Names, HttpClientHostName,
    ::testing::Values(NameCase{"wildcardLabel", wire::CertificateKind::Wildcard, "foo.example.com", true},
                      NameCase{"wildcardIsOneLabel", wire::CertificateKind::Wildcard, "a.foo.example.com", false},
                      NameCase{"partialWildcard", wire::CertificateKind::PartialWildcard, "foo.example.com", false},
                      NameCase{"partialWildcardBare", wire::CertificateKind::PartialWildcard, "f.example.com", false}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(HttpClientConnection, EachRequestGoesOnAConnectionOfItsOwn) {
  wire::FakeService service({}, {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"});
  for (const char* path : {"/first", "/second"}) {
    const Outcome outcome = Send({service.Address(), service.Trust(), {}}, FixedBodyLimit(1024),
                                 std::string("GET ") + path + " HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(std::holds_alternative<Reply>(outcome)) << std::get<Failure>(outcome).detail;
  }
  service.Stop();
  EXPECT_THAT(service.Requests(), ElementsAre("GET /first HTTP/1.1\r\n\r\n", "GET /second HTTP/1.1\r\n\r\n"));
}

// The addresses a connect step is handed, whatever the host: one that drops
// every packet, one that refuses, or a live service.
enum class Peer { Silent, Refusing, Live, SecondLive };

struct ConnectCase {
  const char* label;
  std::vector<Peer> addresses;
  std::optional<FailureKind> failure;  // none: the reply comes, from the first live service
};

void PrintTo(const ConnectCase& c, std::ostream* out) { *out << c.label; }

class HttpClientConnect : public ::testing::TestWithParam<ConnectCase> {};

// Each address has its own attempt, the next one started 250 ms after the one
// before or as soon as that one has failed: an address that never answers
// costs the next little, and one connect time-out bounds them all.
TEST_P(HttpClientConnect, TriesTheAddressesStaggeredWithinOneConnectTimeOut) {
  using namespace std::chrono_literals;
  const wire::NeverAccepting silent;
  const std::uint16_t refusing = wire::ClosedPort();
  wire::FakeService live({}, {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nx"});
  wire::FakeService secondLive({}, {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\ny"});
  Addresses addresses;
  for (const Peer peer : GetParam().addresses) {
    const std::uint16_t port = peer == Peer::Silent     ? silent.Port()
                               : peer == Peer::Refusing ? refusing
                               : peer == Peer::Live     ? live.Address().port
                                                        : secondLive.Address().port;
    addresses.emplace_back(boost::asio::ip::address_v4::loopback(), port);
  }
  const Timeouts timeouts{3s, 15s, 45s};
  const Resolver toAddresses = [&addresses](const std::string&, std::uint16_t, std::chrono::steady_clock::time_point) {
    return std::variant<Addresses, Failure>(addresses);
  };
  const Route route{{"localhost", live.Address().port}, live.Trust(), timeouts};

  const auto started = std::chrono::steady_clock::now();
  const Outcome outcome = SendResolvedBy(toAddresses, route, FixedBodyLimit(1024), kRequest);
  const auto took = std::chrono::steady_clock::now() - started;
  live.Stop();
  secondLive.Stop();
  if (GetParam().failure) {
    EXPECT_EQ(KindOf(outcome), *GetParam().failure);
    EXPECT_LT(took, timeouts.connect + 1s) << "one connect time-out for all the attempts";
  } else {
    ASSERT_TRUE(std::holds_alternative<Reply>(outcome)) << std::get<Failure>(outcome).detail;
    EXPECT_EQ(std::get<Reply>(outcome).body, "x");
    EXPECT_LT(took, timeouts.connect) << "well within the connect time-out";
  }
  // The first to connect wins: a later address is never sent the request.
  EXPECT_EQ(live.Requests(), GetParam().failure ? std::vector<std::string>{} : std::vector{kRequest});
  EXPECT_THAT(secondLive.Requests(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, HttpClientConnect,
    ::testing::Values(ConnectCase{"silentThenLive", {Peer::Silent, Peer::Live}, std::nullopt},
                      ConnectCase{"twoSilentThenLive", {Peer::Silent, Peer::Silent, Peer::Live}, std::nullopt},
                      ConnectCase{"refusingThenLive", {Peer::Refusing, Peer::Live}, std::nullopt},
                      ConnectCase{"liveThenAnotherLive", {Peer::Live, Peer::SecondLive}, std::nullopt},
                      ConnectCase{"allSilent", {Peer::Silent, Peer::Silent}, FailureKind::Timeout},
                      ConnectCase{"allRefusing", {Peer::Refusing, Peer::Refusing}, FailureKind::Network}),
    [](const auto& info) { return std::string(info.param.label); });

// A stop requested from another thread abandons the request wherever it
// stands: connecting to an address that never answers, or waiting for a reply
// that does not come. Every time-out is a minute, so only the stop can end it.
enum class StopWhile { Connecting, Waiting, Before };

class HttpClientStop : public ::testing::TestWithParam<StopWhile> {};

TEST_P(HttpClientStop, AbandonsTheRequestAsCancelled) {
  using namespace std::chrono_literals;
  const wire::NeverAccepting silent;
  // The reply's head and one byte of its body, then silence.
  wire::FakeService slow({}, {"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nx", 0ms, 0, 0ms, wire::AfterReply::Stall});
  const std::uint16_t port = GetParam() == StopWhile::Connecting ? silent.Port() : slow.Address().port;
  std::stop_source stop;
  const Route route{{"localhost", port}, slow.Trust(), {60s, 60s, 60s}, stop.get_token()};
  if (GetParam() == StopWhile::Before) stop.request_stop();
  std::jthread stopper([&stop] {
    std::this_thread::sleep_for(300ms);
    stop.request_stop();
  });
  // Without the stop this would be a time-out, a minute later.
  EXPECT_EQ(KindOf(Send(route, FixedBodyLimit(1024), kRequest)), FailureKind::Cancelled);
  slow.Stop();
  // Stopped before it began, it sends nothing.
  if (GetParam() == StopWhile::Before) {
    EXPECT_THAT(slow.Requests(), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Stages, HttpClientStop,
                         ::testing::Values(StopWhile::Connecting, StopWhile::Waiting, StopWhile::Before),
                         [](const auto& info) {
                           return std::string(info.param == StopWhile::Connecting ? "connecting"
                                              : info.param == StopWhile::Waiting  ? "waiting"
                                                                                  : "before");
                         });

}  // namespace
}  // namespace quillora::http
