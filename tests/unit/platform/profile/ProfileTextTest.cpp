/*
 * Table tests of ReadProfileValue and WithProfileValue, which work on UTF-16 profile text in
 * memory with no file involved. Each read case gives a text, a section and a key, plus the value
 * expected back. Each write case gives the text before and after one key is set, and then checks
 * that the written value also reads back through ReadProfileValue. Comparisons are made on UTF-8
 * conversions of both sides.
 */
#include "platform/profile/ProfileText.h"

#include <gtest/gtest.h>

#include "platform/codepage/Utf.h"

namespace quillora {
namespace {

struct ReadCase {
  const char* name;
  std::u16string_view text;
  std::u16string_view section;
  std::u16string_view key;
  std::u16string_view expected;
};

void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class ProfileRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ProfileRead, FindsTheValueByTheProfileRules) {
  const ReadCase& c = GetParam();
  // An absent section or key yields an empty string, the same result as a present key with an
  // empty value.
  EXPECT_EQ(ToUtf8(ReadProfileValue(c.text, c.section, c.key)), ToUtf8(c.expected));
}

// Together these cases pin down the read rules. Section and key names match in any case, and only
// the first section of a name counts. Blanks around names and values are trimmed, and one matching
// outer pair of quotes is removed. Lines starting with ';' are comments, while a ';' after '='
// stays in the value. The first matching key wins. A bare CR, a bare LF or a CRLF each end a line.
const ReadCase kReadCases[] = {
    {"Plain", u"[参数]\r\nAppID=123\r\nSecretKey=abc\r\n", u"参数", u"SecretKey", u"abc"},
    {"KeyInOtherCase", u"[参数]\r\nappid=123\r\n", u"参数", u"AppID", u"123"},
    {"SectionInOtherCase", u"[main]\r\nKEY=v\r\n", u"Main", u"key", u"v"},
    {"BlanksAroundNameAndValue", u"[s]\r\n  \t key \v= \t value  inside \t \r\n", u"s", u"key", u"value  inside"},
    {"BlanksAroundHeader", u"  [ s\t]  \r\nk=1\r\n", u"s", u"k", u"1"},
    {"HeaderWithoutClosingBracket", u"[s\r\nk=1\r\n", u"s", u"k", u"1"},
    {"DoubleQuotes", u"[s]\r\nk= \" two  spaces \" \r\n", u"s", u"k", u" two  spaces "},
    {"SingleQuotes", u"[s]\r\nk='x'\r\n", u"s", u"k", u"x"},
    {"OnlyTheOuterPairOfQuotes", u"[s]\r\nk=\"\"x\"\"\r\n", u"s", u"k", u"\"x\""},
    {"LoneQuoteKept", u"[s]\r\nk=\"\r\n", u"s", u"k", u"\""},
    {"MismatchedQuotesKept", u"[s]\r\nk=\"x'\r\n", u"s", u"k", u"\"x'"},
    {"EqualsSignInValue", u"[s]\r\nk=a=b\r\n", u"s", u"k", u"a=b"},
    {"EmptyValue", u"[s]\r\nk=\r\nj=1\r\n", u"s", u"k", u""},
    {"MissingSection", u"[other]\r\nk=1\r\n", u"s", u"k", u""},
    {"MissingKey", u"[s]\r\nj=1\r\n", u"s", u"k", u""},
    {"KeyOfAnotherSection", u"[a]\r\nk=1\r\n[b]\r\nj=2\r\n", u"b", u"k", u""},
    {"KeyBeforeAnySection", u"k=1\r\n[s]\r\n", u"s", u"k", u""},
    {"CommentIsNoKey", u"[s]\r\n;k=1\r\n  ; k=2\r\n", u"s", u"k", u""},
    {"SemicolonInValueKept", u"[s]\r\nk=;x\r\n", u"s", u"k", u";x"},
    {"FirstOfTwoKeys", u"[s]\r\nk=1\r\nK=2\r\n", u"s", u"k", u"1"},
    {"LaterSectionOfTheSameNameIgnored", u"[s]\r\nj=1\r\n[S]\r\nk=2\r\n", u"s", u"k", u""},
    {"LoneLfAndCrBreaks", u"[s]\nk=1\rj=2", u"s", u"j", u"2"},
    {"EmptyText", u"", u"s", u"k", u""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileRead, testing::ValuesIn(kReadCases),
                         [](const testing::TestParamInfo<ReadCase>& info) { return info.param.name; });

// A value of 3000 units is cut to its first 2047. One of exactly 2047 units comes back whole, so
// the limit sits exactly at 2047.
TEST(ProfileReadLimit, ValueIsCutAt2047Units) {
  std::u16string value;
  // i % 26 cycles through the alphabet, so a cut at the wrong place gives a different string. For
  // example, i = 27 gives 'b'.
  for (int i = 0; i < 3000; ++i) value.push_back(static_cast<char16_t>(u'a' + i % 26));
  const std::u16string text = u"[s]\r\nk=" + value + u"\r\n";
  EXPECT_EQ(ReadProfileValue(text, u"s", u"k"), value.substr(0, 2047));
  EXPECT_EQ(ReadProfileValue(u"[s]\r\nk=" + value.substr(0, 2047) + u"\r\n", u"s", u"k").size(), 2047u);
}

struct WriteCase {
  const char* name;
  std::u16string_view before;
  std::u16string_view section;
  std::u16string_view key;
  std::u16string_view value;
  std::u16string_view after;
};

void PrintTo(const WriteCase& c, std::ostream* out) { *out << c.name; }

class ProfileWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(ProfileWrite, ChangesOnlyTheKeyAndReadsBack) {
  const WriteCase& c = GetParam();
  // WithProfileValue returns new text and leaves the input view untouched.
  const std::u16string written = WithProfileValue(c.before, c.section, c.key, c.value);
  EXPECT_EQ(ToUtf8(written), ToUtf8(c.after));
  // Whatever is written must come back unchanged through the read rules, including an empty value.
  EXPECT_EQ(ToUtf8(ReadProfileValue(written, c.section, c.key)), ToUtf8(c.value));
}

// The write rules run as follows. A found key line is rewritten as name=value, spelt as the file
// spells the name, with its blanks dropped. A missing key goes after the last key line of its
// section, ahead of blank and comment lines. A missing section is appended at the end, with CRLF
// breaks, after a break is added to an unterminated last line. Every other line keeps its own
// break.
const WriteCase kWriteCases[] = {
    {"NewText", u"", u"参数", u"AppID", u"", u"[参数]\r\nAppID=\r\n"},
    {"ReplacedInPlaceAsTheFileSpellsTheKey", u"; credentials\r\n[参数]\r\n  appid = old \r\nSecretKey=s\r\n", u"参数",
     u"AppID", u"new", u"; credentials\r\n[参数]\r\nappid=new\r\nSecretKey=s\r\n"},
    {"UntouchedLinesKeepTheirBreaks", u"[a]\nx=1\r[参数]\nAppID=1\n", u"参数", u"AppID", u"2",
     u"[a]\nx=1\r[参数]\nAppID=2\n"},
    {"SectionMatchedInOtherCase", u"[main]\r\nk=1\r\n", u"Main", u"K", u"2", u"[main]\r\nk=2\r\n"},
    {"MissingKeyAfterTheLastKeyOfItsSection", u"[参数]\r\nAppID=1\r\n\r\n; next one\r\n[b]\r\nSecretKey=v\r\n", u"参数",
     u"SecretKey", u"s", u"[参数]\r\nAppID=1\r\nSecretKey=s\r\n\r\n; next one\r\n[b]\r\nSecretKey=v\r\n"},
    {"MissingKeyInASectionWithoutKeys", u"[参数]\r\n\r\n[b]\r\n", u"参数", u"AppID", u"x",
     u"[参数]\r\nAppID=x\r\n\r\n[b]\r\n"},
    {"CommentedKeyIsNotReplaced", u"[s]\r\n;k=old\r\n", u"s", u"k", u"new", u"[s]\r\nk=new\r\n;k=old\r\n"},
    {"MissingKeyAfterALastLineWithoutBreak", u"[参数]\r\nAppID=1", u"参数", u"SecretKey", u"",
     u"[参数]\r\nAppID=1\r\nSecretKey=\r\n"},
    {"MissingSectionAtTheEnd", u"[a]\r\nk=v\r\n; end\r\n", u"参数", u"AppID", u"1",
     u"[a]\r\nk=v\r\n; end\r\n[参数]\r\nAppID=1\r\n"},
    {"MissingSectionAfterATextWithoutFinalBreak", u"[a]\r\nk=v", u"参数", u"AppID", u"1",
     u"[a]\r\nk=v\r\n[参数]\r\nAppID=1\r\n"},
    {"SameKeyOfAnotherSectionUntouched", u"[a]\r\nk=1\r\n[b]\r\n", u"b", u"k", u"2", u"[a]\r\nk=1\r\n[b]\r\nk=2\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWrite, testing::ValuesIn(kWriteCases),
                         [](const testing::TestParamInfo<WriteCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillora
