#include "synthesis/PercentEncoding.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

struct EncodingCase {
  const char* what;
  std::u16string text;
  std::string encoded;
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.what; }

class PercentEncodeTextCases : public testing::TestWithParam<EncodingCase> {};

TEST_P(PercentEncodeTextCases, EncodesTheText) { EXPECT_EQ(PercentEncodeText(GetParam().text), GetParam().encoded); }

INSTANTIATE_TEST_SUITE_P(
    Texts, PercentEncodeTextCases,
    testing::Values(EncodingCase{"cjk", u"\u4E2D", "%E4%B8%AD"}, EncodingCase{"latin1", u"\u00E9", "%C3%A9"},
                    EncodingCase{"greeting", u"Hello, world!", "Hello%2C+world!"},
                    // Encoded twice, for the service's second decoding.
                    EncodingCase{"percent", u"100%", "100%2525"}, EncodingCase{"plus", u"a+b", "a%252Bb"},
                    EncodingCase{"percentBeforeHexDigits", u"%E4", "%2525E4"}, EncodingCase{"tilde", u"~", "%7E"},
                    EncodingCase{"tab", u"\t", "%09"}, EncodingCase{"astral", u"\U0001F600", "%F0%9F%98%80"},
                    EncodingCase{"keptPunctuation", u"!$'()*-.@_", "!$'()*-.@_"},
                    EncodingCase{"lettersAndDigits", u"AZaz09", "AZaz09"},
                    EncodingCase{"queryPunctuation", u"&=?#,/:;\"", "%26%3D%3F%23%2C%2F%3A%3B%22"},
                    EncodingCase{"controlsAndDelete", std::u16string(u"\0\x1F\x7F", 3), "%00%1F%7F"},
                    EncodingCase{"unpairedHighSurrogate",
                                 u"a\xD83D"
                                 "b",
                                 "a%EF%BF%BDb"},
                    EncodingCase{"unpairedLowSurrogate", u"\xDE00", "%EF%BF%BD"},
                    EncodingCase{"twoByteBoundary", u"\u0080\u07FF", "%C2%80%DF%BF"},
                    EncodingCase{"spaces", u"  ", "++"}, EncodingCase{"empty", u"", ""}),
    [](const testing::TestParamInfo<EncodingCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
