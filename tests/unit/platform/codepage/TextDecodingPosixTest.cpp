// What stands in for the ANSI code page on the POSIX side: bytes without a
// mark are UTF-8 when they are valid UTF-8, otherwise GB18030.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/TextDecoding.h"

namespace quillora {
namespace {

struct UnmarkedCase {
  const char* name;
  std::string bytes;
  std::u16string text;
};

void PrintTo(const UnmarkedCase& c, std::ostream* out) { *out << c.name; }

class DecodeUnmarkedText : public testing::TestWithParam<UnmarkedCase> {};

TEST_P(DecodeUnmarkedText, IsUtf8WhenValidElseGb18030) { EXPECT_EQ(DecodeText(GetParam().bytes), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(Files, DecodeUnmarkedText,
                         testing::Values(UnmarkedCase{"Utf8WithoutMarkIsValidUtf8", "\xE4\xBD\xA0\xE5\xA5\xBD",
                                                      u"你好"},
                                         UnmarkedCase{"Gb18030Bytes", "\xC4\xE3\xBA\xC3", u"你好"},
                                         UnmarkedCase{"LoneInvalidByteWithoutMark", "A\x80", u"A\uFFFD"}),
                         [](const auto& info) { return std::string(info.param.name); });

// "今天天气很好。" in UTF-8.
const std::string kUtf8Sentence =
    "\xE4\xBB\x8A\xE5\xA4\xA9\xE5\xA4\xA9\xE6\xB0\x94\xE5\xBE\x88\xE5\xA5\xBD\xE3\x80\x82";

// A file cut at a byte count may end inside its last character: the rest is
// valid UTF-8 still, and reads as UTF-8 without it. Any other fault, or an end
// that begins no character, leaves the file to GB18030.
INSTANTIATE_TEST_SUITE_P(
    CutFiles, DecodeUnmarkedText,
    testing::Values(UnmarkedCase{"ThreeByteCharacterCutAfterOne", kUtf8Sentence + "\xE4", u"今天天气很好。"},
                    UnmarkedCase{"ThreeByteCharacterCutAfterTwo", kUtf8Sentence + "\xE4\xBB", u"今天天气很好。"},
                    UnmarkedCase{"FourByteCharacterCutAfterOne", kUtf8Sentence + "\xF0", u"今天天气很好。"},
                    UnmarkedCase{"FourByteCharacterCutAfterTwo", kUtf8Sentence + "\xF0\x9F", u"今天天气很好。"},
                    UnmarkedCase{"FourByteCharacterCutAfterThree", kUtf8Sentence + "\xF0\x9F\x98", u"今天天气很好。"},
                    UnmarkedCase{"TwoByteCharacterCut", "caf\xC3", u"caf"},
                    UnmarkedCase{"NothingButACutCharacter", "\xE4\xBD", u""},
                    UnmarkedCase{"AWholeFourByteCharacterAtTheEnd", kUtf8Sentence + "\xF0\x9F\x98\x80",
                                 u"今天天气很好。😀"},
                    UnmarkedCase{"AnInvalidByteInTheMiddleIsGb18030Still",
                                 "A\x80"
                                 "B\xE4",
                                 u"A\uFFFDB\uFFFD"},
                    UnmarkedCase{"Gb18030EndingInAUtf8TwoByteLead", "\xC4\xE3\xBA\xC3", u"你好"},
                    UnmarkedCase{"Gb18030EndingInAUtf8ThreeByteLead", "\xC4\xE3", u"你"},
                    // Overlong, surrogate and past U+10FFFF beginnings: no character starts so.
                    UnmarkedCase{"AnOverlongBeginning", "A\xE0\x80", u"A鄝"},
                    UnmarkedCase{"ASurrogateBeginning", "A\xED\xA0", u"A頎"},
                    UnmarkedCase{"ABeginningPastTheLastCodePoint", "A\xF5", u"A\uFFFD"},
                    UnmarkedCase{"ALoneTrailByteAtTheEnd", "A\xBF", u"A\uFFFD"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
