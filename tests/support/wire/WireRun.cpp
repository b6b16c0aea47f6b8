/*
 * Runs a wire case's request bytes through http::Send and gathers what happened on both sides. The
 * client is pointed either at a FakeService built from the case's service settings and reply
 * script, or, for a closed-port case, at localhost on a port nobody listens on. An AllocationMeter
 * records the peak allocation growth while Send runs. OutcomeMatches compares an outcome with the
 * case's ExpectedOutcome, and WireCaseTestName turns case file paths into gtest parameter names.
 */
#include "tests/support/wire/WireRun.h"

#include <gmock/gmock.h>

#include <cctype>
#include <memory>

#include "tests/support/memory/AllocationMeter.h"

namespace quillora::wire {
namespace {

// Gives a FailureKind its text for assertion messages. The switch has no default, so a value
// outside the listed enumerators falls through to the "?" after it.
const char* KindName(http::FailureKind kind) {
  switch (kind) {
    case http::FailureKind::Network: return "network";
    case http::FailureKind::Timeout: return "timeout";
    case http::FailureKind::Tls: return "tls";
    case http::FailureKind::Protocol: return "protocol";
    case http::FailureKind::Status: return "status";
    case http::FailureKind::ShortBody: return "short-body";
    case http::FailureKind::TooLarge: return "too-large";
    case http::FailureKind::Cancelled: return "cancelled";
  }
  return "?";
}

}  // namespace

WireRun RunWireCase(const WireCase& wireCase, std::string_view requestBytes, http::BodyLimitFor bodyLimit) {
  const http::Timeouts& timeouts = wireCase.client.timeouts;
  // An empty BodyLimitFor means the caller gave none, so the case's own maxBody and cutBody decide
  // the limit.
  if (!bodyLimit) bodyLimit = wireCase.client.BodyLimit();
  // No FakeService is started on this path, so the returned run has an empty request list.
  if (wireCase.closedPort) {
    const http::Route route{{"localhost", ClosedPort()}, {TestPki::Shared().CaFile()}, timeouts};
    // The meter is made just before Send, so its peak covers the client's work and not the route's
    // setup.
    const AllocationMeter meter;
    http::Outcome outcome = http::Send(route, bodyLimit, requestBytes);
    return {{}, std::move(outcome), meter.PeakGrowth()};
  }
  // The service must exist before the route, because the route takes its address and trust from
  // it.
  FakeService service(wireCase.service, wireCase.reply);
  const http::Route route{service.Address(), service.Trust(), timeouts};
  const AllocationMeter meter;
  http::Outcome outcome = http::Send(route, bodyLimit, requestBytes);
  // The peak is read before Stop, so the service's shutdown is not counted in the client's
  // measurement.
  const std::size_t peakAllocation = meter.PeakGrowth();
  // Stopping first lets the service finish with the connection, so ServerNames and Requests below
  // are complete.
  service.Stop();
  // This is a non-fatal check, so a wrong SNI name is reported but the run is still returned. With
  // no TLS connection the list is empty, and Each passes.
  EXPECT_THAT(service.ServerNames(), ::testing::Each(service.Address().host)) << "the names the client sent (SNI)";
  return {service.Requests(), std::move(outcome), peakAllocation};
}

::testing::AssertionResult OutcomeMatches(const ExpectedOutcome& expected, const http::Outcome& outcome) {
  // For a failure, both the kind and the status must match. The detail text is only shown in
  // messages and is never compared.
  if (const auto* failure = std::get_if<http::Failure>(&outcome)) {
    if (!expected.failure)
      return ::testing::AssertionFailure() << "expected reply " << expected.status << ", got failure "
                                           << KindName(failure->kind) << " (" << failure->detail << ")";
    if (failure->kind != expected.kind || failure->status != expected.status)
      return ::testing::AssertionFailure()
             << "expected failure " << KindName(expected.kind) << " " << expected.status << ", got "
             << KindName(failure->kind) << " " << failure->status << " (" << failure->detail << ")";
    return ::testing::AssertionSuccess();
  }
  // The outcome holds no Failure here; std::get throws bad_variant_access if it holds no Reply
  // either.
  const auto& reply = std::get<http::Reply>(outcome);
  if (expected.failure)
    return ::testing::AssertionFailure() << "expected failure " << KindName(expected.kind) << ", got reply "
                                         << reply.status << " with body \"" << reply.body << "\"";
  // Checks run in the order status, cut, Content-Type (only when the case gives one), then body,
  // and the first mismatch is the one reported.
  if (reply.status != expected.status)
    return ::testing::AssertionFailure() << "expected status " << expected.status << ", got " << reply.status;
  if (reply.cut != expected.cut)
    return ::testing::AssertionFailure() << (expected.cut ? "expected the body cut" : "expected the whole body");
  if (expected.contentType && reply.contentType != *expected.contentType)
    return ::testing::AssertionFailure() << "expected Content-Type \"" << *expected.contentType << "\", got \""
                                         << reply.contentType << "\"";
  if (reply.body != expected.body)
    return ::testing::AssertionFailure() << "expected body of " << expected.body.size() << " bytes \"" << expected.body
                                         << "\", got " << reply.body.size() << " bytes \"" << reply.body << "\"";
  return ::testing::AssertionSuccess();
}

// stem() drops only the last extension: "tls-cut.case" gives "tls_cut", and "a.b.case" gives
// "a_b".
std::string WireCaseTestName(const ::testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = info.param.stem().string();
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

}  // namespace quillora::wire
