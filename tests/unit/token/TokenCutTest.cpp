/*
 * Checks CutToken against a table of reply texts, each with the token expected or nullopt. Nullopt
 * comes only where the exact, case-sensitive name access_token never appears. Otherwise the result
 * is a string that may be empty. Together the cases bound the cut: the blanks between the colon
 * and the opening quote plus the token may come to 239 units, and a longer value gives an empty
 * string instead of a shortened one.
 */
#include "token/TokenCut.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillora {
namespace {

// token keeps two outcomes apart: nullopt means the name was not found, and an empty string means
// the name was found but nothing was cut.
struct CutCase {
  const char* what;
  std::u16string reply;
  std::optional<std::u16string> token;
};

// Lets gtest print a failing case by its name instead of by its bytes.
void PrintTo(const CutCase& c, std::ostream* out) { *out << c.what; }

std::u16string Token(std::size_t length) { return std::u16string(length, u'x'); }

// Reply(u" ", u"ab") gives {"access_token": "ab","expires_in":2592000}. beforeQuote is what pushes
// the token toward the limit.
std::u16string Reply(std::u16string_view beforeQuote, const std::u16string& token) {
  return u"{\"access_token\":" + std::u16string(beforeQuote) + u"\"" + token + u"\",\"expires_in\":2592000}";
}

class CutTokenCases : public testing::TestWithParam<CutCase> {};

TEST_P(CutTokenCases, CutsTheTokenFromTheWindow) { EXPECT_EQ(CutToken(GetParam().reply), GetParam().token); }

// Each `what` becomes a test name, so each must be unique and contain only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Replies, CutTokenCases,
    testing::Values(
        CutCase{"noAccessToken", u"{\"error\":\"invalid_client\"}", std::nullopt},
        CutCase{"nameComparedWithCase", u"{\"Access_Token\":\"abc\"}", std::nullopt},
        CutCase{"empty", u"", std::nullopt}, CutCase{"ordinary", Reply(u"", u"24.6c5e.2592000"), u"24.6c5e.2592000"},
        CutCase{"longestWholeToken", Reply(u"", Token(239)), Token(239)},
        CutCase{"oneTooLongIsEmpty", Reply(u"", Token(240)), u""},
        CutCase{"blankLowersTheLimit", Reply(u" ", Token(238)), Token(238)},
        CutCase{"blankAndTooLong", Reply(u" ", Token(239)), u""},
        CutCase{"twoBlanks", Reply(u"\t ", Token(237)), Token(237)}, CutCase{"emptyToken", Reply(u"", u""), u""},
        CutCase{"noColon", u"access_token \"abc\" x", u"abc"}, CutCase{"noQuoteAfterColon", u"access_token: abc", u""},
        CutCase{"unclosedQuote", u"access_token:\"abc", u""}, CutCase{"textEndsInsideName", u"xaccess_token", u""},
        // Only the first occurrence counts, even inside another member's value.
        CutCase{"firstOccurrence", u"{\"msg\":\"access_token missing\",\"access_token\":\"real\"}", u"real"},
        CutCase{"firstOccurrenceMisleads", u"{\"msg\":\"no access_token\",\"hint\":\"retry\"}", u"retry"}),
    [](const testing::TestParamInfo<CutCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
