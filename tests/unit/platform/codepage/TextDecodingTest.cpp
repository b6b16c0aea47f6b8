/*
 * Table-driven checks of the codepage helpers. DecodeText must pick the encoding from a leading
 * byte order mark, with ASCII standing in for the mark-less path. FromUtf8Strict must refuse
 * ill-formed sequences, ToUtf8 must replace unpaired surrogates, and ToCrLf, SplitLines and
 * UpToNul must handle line breaks and NUL.
 */
#include "platform/codepage/TextDecoding.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "platform/codepage/Utf.h"

namespace quillora {
namespace {

// Bytes and the text they read as; no value: they are refused.
struct BytesCase {
  const char* name;
  std::string bytes;
  std::optional<std::u16string> text;
};

// gtest finds this PrintTo by argument-dependent lookup, so a failing case is shown by its name
// rather than its raw bytes.
void PrintTo(const BytesCase& c, std::ostream* out) { *out << c.name; }

// The trailing underscore keeps the fixture's name different from the DecodeText function declared
// in the same namespace.
class DecodeText_ : public testing::TestWithParam<BytesCase> {};

// Both sides are optionals, so a refused case passes only when DecodeText returns no value, and
// any other case needs exactly the given text.
TEST_P(DecodeText_, ChoosesTheEncodingByItsMark) { EXPECT_EQ(DecodeText(GetParam().bytes), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Files, DecodeText_,
    testing::Values(BytesCase{"Utf8WithMark", "\xEF\xBB\xBF\xE4\xBD\xA0\xE5\xA5\xBD", u"你好"},
                    BytesCase{"Utf16Le", std::string("\xFF\xFE\x60\x4F\x7D\x59", 6), u"你好"},
                    BytesCase{"Utf16Be", std::string("\xFE\xFF\x4F\x60\x59\x7D", 6), u"你好"},
                    BytesCase{"InvalidUtf8AfterTheMarkFails", "\xEF\xBB\xBF\x41\xFF\x42", std::nullopt},
                    BytesCase{"MarkAlone", "\xEF\xBB\xBF", u""},
                    // Without a mark the ANSI code page reads the bytes; ASCII reads alike in every one.
                    BytesCase{"Empty", "", u""},
                    BytesCase{"EmbeddedNulKept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

// A lone high surrogate, and a lone low one followed by ASCII, each become one replacement
// character, and the character after it is kept.
TEST(Utf, UnpairedSurrogatesBecomeTheReplacementCharacter) {
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xDC00)) + u"a"),
            "\xEF\xBF\xBD"
            "a");
  // A proper surrogate pair, by contrast, becomes one four-byte sequence, and FromUtf8 turns those
  // four bytes back into the same pair.
  EXPECT_EQ(ToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
  EXPECT_EQ(FromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
}

class FromUtf8Strict_ : public testing::TestWithParam<BytesCase> {};

// Each refused case must give no value at all, not a partly decoded text.
TEST_P(FromUtf8Strict_, AcceptsOnlyWellFormedUtf8) { EXPECT_EQ(FromUtf8Strict(GetParam().bytes), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(
    Sequences, FromUtf8Strict_,
    testing::Values(
        BytesCase{"Ascii", "Az~", u"Az~"},
        BytesCase{"LongestOfEachLength", "\x7F\xDF\xBF\xEF\xBF\xBF\xF4\x8F\xBF\xBF", u"\u007F\u07FF\uFFFF\U0010FFFF"},
        BytesCase{"ShortestOfEachLength", "\xC2\x80\xE0\xA0\x80\xF0\x90\x80\x80", u"\u0080\u0800\U00010000"},
        BytesCase{"LastBeforeTheSurrogates", "\xED\x9F\xBF", u"\uD7FF"},
        BytesCase{"OverlongTwo", "\xC0\x80", std::nullopt}, BytesCase{"OverlongC1", "\xC1\xBF", std::nullopt},
        BytesCase{"OverlongThree", "\xE0\x9F\xBF", std::nullopt},
        BytesCase{"OverlongFour", "\xF0\x8F\xBF\xBF", std::nullopt},
        BytesCase{"Surrogate", "\xED\xA0\x80", std::nullopt},
        BytesCase{"PastU10FFFF", "\xF4\x90\x80\x80", std::nullopt},
        BytesCase{"LeadF5", "\xF5\x80\x80\x80", std::nullopt}, BytesCase{"StrayContinuation", "a\x80", std::nullopt},
        BytesCase{"CutShort", "\xE4\xBD", std::nullopt}, BytesCase{"BadThirdByte", "\xE4\xBD\x41", std::nullopt},
        BytesCase{"BadFourthByte", "\xF0\x9F\x98\x41", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineBreaks, EveryFormBecomesCrLf) {
  // "\n\r" is taken as two breaks, not one: "d\n\re" becomes "d\r\n\r\ne".
  EXPECT_EQ(ToCrLf(u"a\nb\rc\r\nd\n\re"), u"a\r\nb\r\nc\r\nd\r\n\r\ne");
  EXPECT_EQ(ToCrLf(u"\r"), u"\r\n");
}

// The views point into the text passed in, so they are valid only while that text lives. The
// literals used in the tests outlive the vectors.
std::vector<std::u16string_view> LinesOf(std::u16string_view text) {
  const TextLines lines = SplitLines(text);
  return {lines.begin(), lines.end()};
}

TEST(LineBreaks, SplitsAtEveryForm) {
  // A break at the very end starts no further line, so "d\n" gives four lines, not five.
  EXPECT_EQ(LinesOf(u"a\r\nb\rc\nd\n"), (std::vector<std::u16string_view>{u"a", u"b", u"c", u"d"}));
  EXPECT_EQ(LinesOf(u"a\n\nb"), (std::vector<std::u16string_view>{u"a", u"", u"b"}));
  // The text "\r", "\r\n", "\n" is three breaks, each ending an empty line, so three empty lines
  // result.
  EXPECT_EQ(LinesOf(u"\r\r\n\n"), (std::vector<std::u16string_view>{u"", u"", u""}));
  EXPECT_EQ(LinesOf(u"a\rb"), (std::vector<std::u16string_view>{u"a", u"b"}));
  EXPECT_EQ(LinesOf(u""), std::vector<std::u16string_view>{});
}

TEST(LineBreaks, NulEndsTheText) {
  // The explicit length 5 keeps "cd" in the view, so UpToNul itself must stop at the embedded NUL.
  EXPECT_EQ(UpToNul(std::u16string_view(u"ab\0cd", 5)), u"ab");
  EXPECT_EQ(UpToNul(u"ab"), u"ab");
}

}  // namespace
}  // namespace quillora
