/*
 * Checks CountCharacters and the two count labels. In the cases, letters counts units 0x21 through
 * 0x7E, and chinese counts every unit from 0x7F up, including accented letters, full-width
 * punctuation and each half of a surrogate pair. Blanks, line breaks and control units below 0x21
 * count in neither.
 */
#include "ui/textinput/TextCounts.h"

#include <gtest/gtest.h>

#include <string>

namespace quillora {
namespace {

// Every unit of the text falls into at most one of the two counts.
struct CountCase {
  const char* name;
  std::u16string text;
  std::size_t letters;
  std::size_t chinese;
};

void PrintTo(const CountCase& c, std::ostream* out) { *out << c.name; }

class CountCharactersTest : public testing::TestWithParam<CountCase> {};

TEST_P(CountCharactersTest, CountsEachUnitOnce) {
  const TextCounts counts = CountCharacters(GetParam().text);
  EXPECT_EQ(counts.letters, GetParam().letters);
  EXPECT_EQ(counts.chinese, GetParam().chinese);
}

// Long enough to cross the runs the counter works in, with a tail.
std::u16string Repeated(std::u16string_view piece, std::size_t times) {
  std::u16string text;
  // The pieces are appended end to end, so 3001 pieces of "汉a \r\n" come to 15005 units: 3001 in
  // each count and the rest blanks.
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

INSTANTIATE_TEST_SUITE_P(Texts, CountCharactersTest,
                         testing::Values(CountCase{"LatinAndChinese", u"Hello, 世界!", 7, 2},
                                         CountCase{"FullWidthPunctuation", u"你好，世界。ABC def 123", 9, 6},
                                         CountCase{"Empty", u"", 0, 0},
                                         CountCase{"EmojiCountsBothHalves", u"a\U0001F600", 1, 2},
                                         CountCase{"AccentedLetter", u"caf\u00E9", 3, 1},
                                         CountCase{"BlanksAndBreaksCountInNeither", u"\t \r\n\x01\x20", 0, 0},
                                         CountCase{"BoundariesOfTheLetterRange", u"\x21\x7E\x20\x7F", 2, 1},
                                         CountCase{"HighestUnit", u"\uFFFF", 0, 1},
                                         CountCase{"LongMixedText", Repeated(u"汉a \r\n", 3001), 3001, 3001}),
                         [](const testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// The label runs straight into plain decimal digits, with no separator and no digit grouping, as
// 1234567 shows.
TEST(CountTexts, LabelsAreFollowedByTheDecimalCount) {
  EXPECT_EQ(LetterCountText(0), u"字母数:0");
  EXPECT_EQ(ChineseCountText(0), u"汉字数:0");
  EXPECT_EQ(LetterCountText(1234567), u"字母数:1234567");
  EXPECT_EQ(ChineseCountText(90), u"汉字数:90");
}

}  // namespace
}  // namespace quillora
