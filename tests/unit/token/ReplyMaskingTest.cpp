/*
 * Checks MaskReply, which writes one "*" per UTF-16 unit over the values of secret-named members
 * so a reply can be logged. It also stars each occurrence of the token it is given. The first test
 * masks a whole grant reply. MaskReplyCases pass no token and fix the name-based rule.
 * CutTokenMaskCases take the token from CutToken and show it starred even where no name covers it.
 */
#include "token/ReplyMasking.h"

#include <gtest/gtest.h>

#include <optional>

#include "token/TokenCut.h"

namespace quillora {
namespace {

// One star per unit, so a masked value keeps its length.
std::u16string Stars(std::size_t count) { return std::u16string(count, u'*'); }

TEST(MaskReply, HidesTheSecretsOfAGrantAndKeepsTheRest) {
  const std::u16string access = u"24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1485516651.282335-8574074";
  const std::u16string session =
      u"9mzdDZXu3dENdFZQurfg0Vz8slgSgvvOAUebNFzyzcpQ5EnbxbF+hfG9DQkpUVQdh4p6HbQcAiz5RmuBAja1JJGgIdJI";
  const std::u16string refresh = u"25.f5f8f3a0e2b9a4c1d7.315360000.1798284651.282335-8574074";
  const std::u16string secret = u"e703dd3e224c7d4c73783f044b736267";
  // Builds the same reply around any four values, so the expected text is the reply with each
  // secret swapped for stars of equal length; scope and expires_in stay readable.
  const auto reply = [&](const std::u16string& a, const std::u16string& s, const std::u16string& r,
                         const std::u16string& x) {
    return u"{\"access_token\":\"" + a + u"\",\"session_key\":\"" + s +
           u"\",\"scope\":\"public audio_tts_post brain_all_scope\",\"refresh_token\":\"" + r +
           u"\",\"session_secret\":\"" + x + u"\",\"expires_in\":2592000}";
  };
  // Only access is passed as the token, yet session_key, refresh_token and session_secret are
  // starred too, by their names.
  EXPECT_EQ(MaskReply(reply(access, session, refresh, secret), access),
            reply(Stars(access.size()), Stars(session.size()), Stars(refresh.size()), Stars(secret.size())));
}

struct MaskCase {
  const char* what;
  std::u16string reply;
  std::u16string logged;
};

void PrintTo(const MaskCase& c, std::ostream* out) { *out << c.what; }

class MaskReplyCases : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskReplyCases, MasksOnlySecretValues) {
  const std::u16string masked = MaskReply(GetParam().reply, {});
  EXPECT_EQ(masked, GetParam().logged);
  // Masking never adds or removes units, so the masked reply is as long as the original in every
  // case.
  EXPECT_EQ(masked.size(), GetParam().reply.size());
}

// Names match regardless of case and through escapes. Here "token", "key", "secret" and names
// ending in them are masked, while "keys" and "tokenizer" stay. A string is starred between its
// quotes, escapes included. Numbers and literals are starred without the blanks around them. An
// object is starred inside its braces, and a "}" inside a string does not close it. An unclosed
// value is starred to the end. A bare name outside JSON stars its value up to the line break.
INSTANTIATE_TEST_SUITE_P(
    Replies, MaskReplyCases,
    testing::Values(
        MaskCase{"nameInOtherCase", u"{\"Access_TOKEN\":\"abc\"}", u"{\"Access_TOKEN\":\"***\"}"},
        MaskCase{"blanksAroundColon", u"{ \"api_key\" :\r\n \"ab\" }", u"{ \"api_key\" :\r\n \"**\" }"},
        MaskCase{"escapedQuoteInValue", u"{\"key\":\"a\\\"b\",\"n\":\"c\"}", u"{\"key\":\"****\",\"n\":\"c\"}"},
        MaskCase{"escapedBackslashEndsValue", u"{\"key\":\"ab\\\\\",\"n\":\"c\"}", u"{\"key\":\"****\",\"n\":\"c\"}"},
        MaskCase{"escapedQuoteInName", u"{\"a\\\"token\":\"v\"}", u"{\"a\\\"token\":\"*\"}"},
        MaskCase{"number", u"{\"token\":  42 ,\"n\":1}", u"{\"token\":  ** ,\"n\":1}"},
        MaskCase{"literalAtEnd", u"{\"secret\":null}", u"{\"secret\":****}"},
        MaskCase{"nested", u"{\"data\":{\"client_secret\":\"xy\",\"id\":\"7\"}}",
                 u"{\"data\":{\"client_secret\":\"**\",\"id\":\"7\"}}"},
        MaskCase{"arrayOfObjects", u"[{\"token\":\"t\"},{\"token\":\"uu\"}]",
                 u"[{\"token\":\"*\"},{\"token\":\"**\"}]"},
        MaskCase{"objectValue", u"{\"session_key\":{\"a\":\"}\",\"b\":[1]},\"n\":2}",
                 u"{\"session_key\":{" + Stars(15) + u"},\"n\":2}"},
        MaskCase{"otherNamesKept", u"{\"keys\":\"a\",\"tokenizer\":\"b\",\"expires_in\":2592000}",
                 u"{\"keys\":\"a\",\"tokenizer\":\"b\",\"expires_in\":2592000}"},
        MaskCase{"nameInsideAValueIsText", u"{\"msg\":\"bad key: x\",\"token\":\"\"}",
                 u"{\"msg\":\"bad key: x\",\"token\":\"\"}"},
        MaskCase{"unclosedValue", u"{\"refresh_token\":\"abc", u"{\"refresh_token\":\"***"},
        MaskCase{"plainText", u"Service Unavailable", u"Service Unavailable"},
        MaskCase{"htmlAroundJson", u"<p>{\"access_token\":\"abc\"}</p>", u"<p>{\"access_token\":\"***\"}</p>"},
        MaskCase{"bareName", u"access_token: abc12\r\nscope: all", u"access_token: *****\r\nscope: all"},
        MaskCase{"nonAsciiValue", u"{\"token\":\"\u4E2D\u6587\"}", u"{\"token\":\"**\"}"}, MaskCase{"empty", u"", u""}),
    [](const testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.what); });

// What the token cut takes is starred wherever it appears, whether or not a
// member name covers it; the token is the one CutToken takes from the reply.
struct CutTokenMaskCase {
  const char* what;
  std::u16string reply;
  std::u16string logged;
};

class CutTokenMaskCases : public testing::TestWithParam<CutTokenMaskCase> {};

TEST_P(CutTokenMaskCases, StarsTheCutTokenWhereverItStands) {
  const std::optional<std::u16string> token = CutToken(GetParam().reply);
  // Stops the case when CutToken finds nothing, since there would be no token to pass.
  ASSERT_TRUE(token);
  EXPECT_EQ(MaskReply(GetParam().reply, *token), GetParam().logged);
}

// Overlapping occurrences are all starred: token "aa" stars all three units of "aaa". An empty
// token adds no stars, and blanks inside the token are starred with it.
INSTANTIATE_TEST_SUITE_P(
    Replies, CutTokenMaskCases,
    testing::Values(CutTokenMaskCase{"blankInsideTheName", u"{\"access_token \":\"abc\"}",
                                     u"{\"access_token \":\"***\"}"},
                    CutTokenMaskCase{"singleQuotedName", u"{'access_token':\"abc\"}", u"{'access_token':\"***\"}"},
                    CutTokenMaskCase{"noColon", u"access_token=\"abc\";", u"access_token=\"***\";"},
                    CutTokenMaskCase{"repeatedInOtherValues", u"{\"access_token\":\"ab\",\"note\":\"ab, xaby\"}",
                                     u"{\"access_token\":\"**\",\"note\":\"**, x**y\"}"},
                    CutTokenMaskCase{"overlappingOccurrences", u"{\"access_token \":\"aa\",\"n\":\"aaa\"}",
                                     u"{\"access_token \":\"**\",\"n\":\"***\"}"},
                    CutTokenMaskCase{"emptyTokenStarsNothingMore", u"{\"access_token \":\"\",\"n\":\"v\"}",
                                     u"{\"access_token \":\"\",\"n\":\"v\"}"},
                    CutTokenMaskCase{"tokenWithBlanks", u"{\"access_token\": \"a b\",\"n\":\"a b\"}",
                                     u"{\"access_token\": \"***\",\"n\":\"***\"}"}),
    [](const testing::TestParamInfo<CutTokenMaskCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
