// Each file of cases/token is one token request: the credentials and the
// moment it is built at, the exact bytes the OAuth service must receive, the
// reply it plays, and what the program makes of that reply: the token cut from
// it, or that it holds none, and the text logged for it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "platform/clock/Clock.h"
#include "platform/codepage/Utf.h"
#include "tests/support/wire/BuiltRequestRun.h"
#include "tests/support/wire/WireCase.h"
#include "token/ReplyMasking.h"
#include "token/TokenCut.h"
#include "token/TokenRequest.h"
#include "token/TokenRequestBody.h"

namespace quillora {
namespace {

using ::testing::Key;
using ::testing::UnorderedElementsAre;

// "YYYY-MM-DD hh:mm:ss.mmm", the local moment the request is built at.
LocalDateTime ParseDateTime(const std::string& text) {
  LocalDateTime moment;
  int length = 0;
  const int fields =
      std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d.%3d%n", &moment.year, &moment.month, &moment.day, &moment.hour,
                  &moment.minute, &moment.second, &moment.millisecond, &length);
  if (fields != 7 || static_cast<std::size_t>(length) != text.size())
    throw std::runtime_error("date-time is not YYYY-MM-DD hh:mm:ss.mmm: " + text);
  return moment;
}

class TokenWireCase : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(TokenWireCase, SendsTheRequestAndTakesTheTokenFromTheReply) {
  const wire::WireCase wireCase = wire::LoadWireCase(GetParam());
  ASSERT_THAT(wireCase.inputs, UnorderedElementsAre(Key("host"), Key("date-time"), Key("app-id"), Key("secret-key")));
  ASSERT_TRUE(wireCase.result) << "a token case states its result";
  const wire::ExpectedOutcome& expected = *wireCase.result;

  const std::string request =
      BuildTokenRequest(wireCase.inputs.at("host"), MakeBoundary(ParseDateTime(wireCase.inputs.at("date-time"))),
                        FromUtf8(wireCase.inputs.at("app-id")), FromUtf8(wireCase.inputs.at("secret-key")));
  const std::optional<http::Reply> reply =
      wire::RunBuiltRequest(wireCase, request, http::FixedBodyLimit(kTokenReplyLimit));
  if (!reply || expected.failure) return;

  ASSERT_TRUE(expected.token || expected.noAccessToken) << "a reply case states its token or that there is none";
  const std::u16string replyText = FromUtf8(reply->body);
  const std::optional<std::u16string> token = CutToken(replyText);
  if (expected.noAccessToken) {
    EXPECT_FALSE(token) << "cut \"" << ToUtf8(*token) << "\"";
  } else {
    ASSERT_TRUE(token) << "no \"access_token\" found";
    EXPECT_EQ(ToUtf8(*token), *expected.token);
  }
  if (expected.logged) {
    EXPECT_EQ(ToUtf8(MaskReply(replyText, token.value_or(u""))), *expected.logged);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TokenWireCase,
                         ::testing::ValuesIn(wire::WireCaseFiles(std::filesystem::path(QUILLORA_WIRE_CASES) / "token")),
                         wire::WireCaseTestName);

}  // namespace
}  // namespace quillora
