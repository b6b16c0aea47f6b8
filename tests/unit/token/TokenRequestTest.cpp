/*
 * Runs RequestToken against a scripted sender that records the request text and the body limit
 * asked for three content types, then returns the case's outcome. Each case checks which
 * alternative the result holds: index 0 is TokenFound, 1 is a reply with no token, and 2 is a
 * failed request. It also checks the token, and the reply text kept for logging with the token
 * masked.
 */
#include "token/TokenRequest.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/clock/ScriptedClock.h"
#include "token/TokenRequestBody.h"

namespace quillora {
namespace {

// logged is nullopt when the exchange failed and no reply text is kept.
struct TokenReplyCase {
  const char* name;
  http::Outcome reply;
  std::size_t kind;  // the index of the outcome's alternative
  std::u16string token;
  std::optional<std::u16string> logged;
};

void PrintTo(const TokenReplyCase& c, std::ostream* out) { *out << c.name; }

// Wraps a body as a 200 reply of type application/json.
http::Reply Ok(std::string body) { return {200, "application/json", std::move(body)}; }

class TokenRequestRun : public testing::TestWithParam<TokenReplyCase> {};

TEST_P(TokenRequestRun, CutsTheTokenAndMasksTheLog) {
  // Only the host reaches the request: the expected text is built without the port, so 8443 never
  // appears in it.
  const http::Route route{{"aip.example.test", 8443}, {}, {}};
  std::string sent;
  std::vector<http::BodyLimit> limits;
  const TokenRequestResult result = RequestToken(
      route,
      [&](const http::Route& to, const http::BodyLimitFor& bodyLimit, std::string_view request) {
        EXPECT_EQ(to.endpoint.host, route.endpoint.host);
        sent = std::string(request);
        // The empty type is asked too, so the limit must not depend on the type.
        for (const char* type : {"application/json", "text/plain", ""}) limits.push_back(bodyLimit(type));
        return GetParam().reply;
      },
      u"id ", u"secret", ScriptedClock({2018, 2, 7, 12, 0, 0, 0}));

  EXPECT_EQ(sent, BuildTokenRequest("aip.example.test", "--------020718120000000", u"id ", u"secret"));
  // A token reply of any type that is longer fails; none is cut.
  EXPECT_THAT(limits, testing::Each(http::BodyLimit{kTokenReplyLimit, false}));
  EXPECT_EQ(result.outcome.index(), GetParam().kind);
  if (const auto* found = std::get_if<TokenFound>(&result.outcome)) {
    EXPECT_EQ(found->token, GetParam().token);
  }
  EXPECT_EQ(result.maskedReply, GetParam().logged);
}

// Masking keeps the reply and replaces only the cut characters. "24.abc" gives six asterisks, and
// the value 1 in emptyCut gives one asterisk even though the token is empty. A UTF-8 body is
// logged decoded.
INSTANTIATE_TEST_SUITE_P(
    Replies, TokenRequestRun,
    testing::Values(
        TokenReplyCase{"token", Ok(R"({"access_token":"24.abc","expires_in":2592000})"), 0, u"24.abc",
                       uR"({"access_token":"******","expires_in":2592000})"},
        TokenReplyCase{"emptyCut", Ok(R"({"access_token":1})"), 0, u"", uR"({"access_token":*})"},
        TokenReplyCase{"noToken", Ok(R"({"error":"invalid_client"})"), 1, u"", uR"({"error":"invalid_client"})"},
        TokenReplyCase{"utf8Reply", Ok("{\"error\":\"\xE5\xA4\xB1\xE8\xB4\xA5\"}"), 1, u"", u"{\"error\":\"失败\"}"},
        TokenReplyCase{"status401", http::Failure{http::FailureKind::Status, 401, ""}, 2, u"", std::nullopt},
        TokenReplyCase{"timeout", http::Failure{http::FailureKind::Timeout, 0, "timed out"}, 2, u"", std::nullopt}),
    [](const testing::TestParamInfo<TokenReplyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
