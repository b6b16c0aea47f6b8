// Where the cutter puts each cut, in rooms small enough to read the pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "synthesis/TextPieces.h"

namespace quillora {
namespace {

struct CutCase {
  const char* name;
  std::size_t room;
  std::u16string text;
  std::vector<std::u16string> pieces;
};

void PrintTo(const CutCase& c, std::ostream* out) { *out << c.name; }

class TextPieces : public ::testing::TestWithParam<CutCase> {};

TEST_P(TextPieces, CutWhereAListenerExpectsAPause) {
  const CutCase& c = GetParam();
  std::vector<std::u16string> pieces;
  for (const std::u16string_view piece : CutIntoPieces(c.text, c.room)) pieces.emplace_back(piece);
  EXPECT_EQ(pieces, c.pieces);
}

// Each room ends the run that fits just after the mark that once cut there
// (the numbers), inside a mark's closing quotes, or inside a run of spaces.
// Encoded lengths: a Chinese character 9, "," ":" and a double quote 3, "%" 5,
// a letter, digit, ".", "(" or ")" 1, a space 1 ("+"), a line break 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextPieces,
    ::testing::Values(
        // The . , : of a number are no pause; a "." ends a sentence only
        // before a blank, a closing mark or the text's end.
        CutCase{"chineseDecimal", 94, u"去年为12.5%，今年提升至18.4%，", {u"去年为12.5%，", u"今年提升至18.4%，"}},
        CutCase{"englishDecimal", 16, u"Revenue hit 11.30 billion.", {u"Revenue hit ", u"11.30 billion."}},
        CutCase{"prices", 19, u"Pay 2.36, not 12.75 now", {u"Pay 2.36, ", u"not 12.75 now"}},
        CutCase{"thousands", 17, u"About 1,000,000 users", {u"About ", u"1,000,000 ", u"users"}},
        CutCase{"time", 13, u"Meet at 10:30 sharp", {u"Meet at ", u"10:30 sharp"}},
        CutCase{"chineseTime", 52, u"好，会议于10:30开始", {u"好，", u"会议于10:30开始"}},
        CutCase{"version", 20, u"Install version 3.2.1 now", {u"Install version ", u"3.2.1 now"}},
        CutCase{"domain", 17, u"Visit example.com today", {u"Visit ", u"example.com today"}},
        CutCase{"ellipsis", 14, u"Hi there. So... far away", {u"Hi there. ", u"So... far away"}},
        CutCase{"eG", 16, u"Take fruit, e.g. apples", {u"Take fruit, ", u"e.g. apples"}},
        CutCase{"numberEndsASentence",
                24,
                u"Sales rose in 2018. Then 3.5 more",
                {u"Sales rose in 2018. ", u"Then 3.5 more"}},
        CutCase{"lineEndsASentence", 14, u"One, two.\r\nThree four", {u"One, two.\r\n", u"Three four"}},
        // A mark keeps its closing quotes and brackets.
        CutCase{"quoteAfterAFullStop", 22, u"He said \"stop.\" Then he left", {u"He said \"stop.\" ", u"Then he left"}},
        CutCase{"bracketAfterANumber", 12, u"(See 4.5.) Next", {u"(See 4.5.) ", u"Next"}},
        CutCase{"chineseQuote", 80, u"他说：“走吧。”然后离开了。", {u"他说：“走吧。”", u"然后离开了。"}},
        // The quote does not fit after the full stop: cut at the comma, not
        // before a last piece of a quote alone.
        CutCase{"quoteThatDoesNotFit", 45, u"好，走吧。”", {u"好，", u"走吧。”"}},
        // Spaces at a cut go with the piece before, as far as they fit.
        CutCase{"spacesGoWithThePieceBefore", 8, u"One. Two three", {u"One. ", u"Two ", u"three"}},
        CutCase{"spacesAsFarAsTheyFit",
                8,
                u"Hi." + std::u16string(10, u' ') + std::u16string(12, u'x'),
                {u"Hi.     ", u"xxxxxxxx", u"xxxx"}},
        CutCase{"spacesAtTheEnd", 8, u"aaaaaa.     ", {u"aaaaaa. "}},
        CutCase{"spacesAfterOneWord", 8, u"word" + std::u16string(20, u' '), {u"word    "}},
        CutCase{"spacesLongerThanAPieceBetweenWords",
                8,
                u"word" + std::u16string(20, u' ') + u"more",
                {u"word    ", u"more"}},
        CutCase{"spacesAtTheStart", 8, std::u16string(10, u' ') + u"Hello world", {u"Hello ", u"world"}},
        CutCase{"spacesAlone", 8, std::u16string(20, u' '), {std::u16string(8, u' ')}},
        CutCase{"lineBreaksAtACut", 6, u"Hi.\r\n\r\nthere you", {u"Hi.\r\n\r\n", u"there ", u"you"}}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
