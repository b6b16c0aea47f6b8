// Running a wire case: the fake service plays the case's reply to a client
// made with the case's settings, and the test looks at both sides.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/HttpClient.h"
#include "tests/support/wire/WireCase.h"

namespace quillora::wire {

struct WireRun {
  std::vector<std::string> requests;  // what the service received, one entry per connection
  http::Outcome outcome;              // what the client made of the reply
  std::size_t peakAllocation = 0;     // the most bytes allocated at once while the client ran
};

// Sends `requestBytes` to a fake service set up as the case says, with the
// case's body limit unless another is given, and returns once the service has
// finished with the connection. Each TLS connection must have named the
// host the client was given (SNI).
WireRun RunWireCase(const WireCase& wireCase, std::string_view requestBytes, http::BodyLimitFor bodyLimit = {});

// Whether the outcome is the one the case expects.
::testing::AssertionResult OutcomeMatches(const ExpectedOutcome& expected, const http::Outcome& outcome);

// A test name for a case file: its stem with every other character than a
// letter or digit made "_".
std::string WireCaseTestName(const ::testing::TestParamInfo<std::filesystem::path>& info);

}  // namespace quillora::wire
