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

}  // namespace
}  // namespace quillora
