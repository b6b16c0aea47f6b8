// Running a case whose request one of the program's builders makes from the
// case's inputs: the builder must write the case's bytes exactly, the service
// must receive exactly those, on one connection, and the client must make of
// the reply what the case says. The token and synthesis tests share it.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include "platform/http/HttpClient.h"
#include "tests/support/wire/WireCase.h"
#include "tests/support/wire/WireRun.h"

namespace quillora::wire {

// The reply, when the outcome is one, for the test's own checks of what the
// program makes of it. The body's limit is the program's own for the request.
inline std::optional<http::Reply> RunBuiltRequest(const WireCase& wireCase, const std::string& built,
                                                  http::BodyLimitFor bodyLimit) {
  EXPECT_EQ(built, wireCase.request) << "the builder's bytes";
  const WireRun run = RunWireCase(wireCase, built, std::move(bodyLimit));
  // One entry also shows that a redirect was not followed.
  EXPECT_THAT(run.requests, ::testing::ElementsAre(wireCase.request)) << "what the service received";
  EXPECT_TRUE(OutcomeMatches(*wireCase.result, run.outcome));
  if (const auto* reply = std::get_if<http::Reply>(&run.outcome)) return *reply;
  return std::nullopt;
}

}  // namespace quillora::wire
