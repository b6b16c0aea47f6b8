/*
 * Checks the ASCII class tests, the case-insensitive comparison and the lowercasing at the edges
 * of each range, where an off-by-one, a unit cut to seven bits or a fold beyond A to Z would show.
 * The class cases run as a table of expected letter and digit flags. The comparison cases run as
 * parameters, each in both orders and, when every unit is below 0x80, again as byte strings.
 * Non-ASCII letters and digits such as É and the full-width forms are expected to fall outside
 * every class.
 */
#include "platform/text/Ascii.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quillora {
namespace {

// The units on either side of each ASCII range, where an off-by-one shows.
struct ClassCase {
  char16_t unit;
  bool letter;
  bool digit;
};

TEST(AsciiClasses, HoldExactlyTheirRanges) {
  const ClassCase kCases[] = {
      {u'/', false, false},      {u'0', false, true},       {u'9', false, true},       {u':', false, false},
      {u'@', false, false},      {u'A', true, false},       {u'Z', true, false},       {u'[', false, false},
      {u'`', false, false},      {u'a', true, false},       {u'z', true, false},       {u'{', false, false},
      {u'\u00C9', false, false}, {u'\uFF21', false, false}, {u'\uFF10', false, false}, {u'\0', false, false},
  };
  for (const ClassCase& c : kCases) {
    // Streamed as a number, so a failing case names its unit readably.
    const auto code = static_cast<int>(c.unit);
    EXPECT_EQ(IsAsciiLetter(c.unit), c.letter) << code;
    EXPECT_EQ(IsAsciiDigit(c.unit), c.digit) << code;
    // Alphanumeric is expected to be exactly the union of the two flags.
    EXPECT_EQ(IsAsciiAlphanumeric(c.unit), c.letter || c.digit) << code;
  }
}

TEST(AsciiClasses, TakeBytesAboveTheAsciiRange) {
  // 0xC1 is 'A' + 0x80 and 0xB0 is '0' + 0x80: a unit cut to seven bits
  // would pass.
  for (const unsigned char byte : {0xC1, 0xE1, 0xB0, 0xFF}) {
    EXPECT_FALSE(IsAsciiAlphanumeric(byte)) << int{byte};
    // Where char is signed, the same byte arrives as a negative value, so both the unsigned and
    // the signed form must be refused.
    EXPECT_FALSE(IsAsciiAlphanumeric(static_cast<char>(byte))) << int{byte};
  }
}

struct CompareCase {
  const char* what;
  std::u16string a;
  std::u16string b;
  bool equal;
};

void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.what; }

class EqualsIgnoringAsciiCaseCases : public testing::TestWithParam<CompareCase> {};

TEST_P(EqualsIgnoringAsciiCaseCases, FoldsAToZOnly) {
  const CompareCase& c = GetParam();
  EXPECT_EQ(EqualsIgnoringAsciiCase(c.a, c.b), c.equal);
  // Swapped arguments must give the same answer.
  EXPECT_EQ(EqualsIgnoringAsciiCase(c.b, c.a), c.equal);
  // The same for bytes, where the pair is ASCII.
  const auto ascii = [](const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x80; });
  };
  if (ascii(c.a) && ascii(c.b)) {
    // Each char16_t is narrowed to one char; the ascii check above keeps every value intact
    // through that.
    EXPECT_EQ(EqualsIgnoringAsciiCase(std::string(c.a.begin(), c.a.end()), std::string(c.b.begin(), c.b.end())),
              c.equal);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, EqualsIgnoringAsciiCaseCases,
    testing::Values(CompareCase{"same", u"AppID", u"AppID", true}, CompareCase{"otherCase", u"AppID", u"aPPid", true},
                    CompareCase{"firstAndLastLetters", u"AZ", u"az", true},
                    // Each is 0x20 from the other, as a case pair is.
                    CompareCase{"atAndBacktick", u"@", u"`", false}, CompareCase{"brackets", u"[", u"{", false},
                    CompareCase{"digitsUnchanged", u"k1", u"K1", true},
                    CompareCase{"latin1CaseMatters", u"\u00C9", u"\u00E9", false},
                    CompareCase{"dottedCapitalI", u"\u0130", u"i", false},
                    CompareCase{"prefixOnly", u"token", u"tokens", false}, CompareCase{"empty", u"", u"", true}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.what); });

TEST(AsciiLower, ChangesCapitalsOnly) {
  EXPECT_EQ(AsciiLower('A'), 'a');
  EXPECT_EQ(AsciiLower('Z'), 'z');
  EXPECT_EQ(AsciiLower('@'), '@');
  EXPECT_EQ(AsciiLower('['), '[');
  // A capital outside A to Z comes back unchanged.
  EXPECT_EQ(AsciiLower(u'\u00C9'), u'\u00C9');
}

}  // namespace
}  // namespace quillora
