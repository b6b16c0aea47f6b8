/*
 * Checks the HTTP request that BuildSynthesisRequest writes for one text: the request line, the
 * fixed headers and the closing blank line. The query starts with lan, ctp and cuid, followed by
 * the token, the text and the four voice choices. The text goes out as percent-encoded UTF-8 with
 * line breaks removed. The token is not encoded, but each character outside printable ASCII is
 * replaced by '?'.
 */
#include "synthesis/SynthesisRequest.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

// The voice choices go out in order as vol, per, spd and pit, as the second test shows with
// distinct values.
const VoiceChoices kInitial{u"5", u"0", u"5", u"5"};

// Without a CRLF, find returns npos and the whole string is kept.
std::string RequestLine(const std::string& request) { return request.substr(0, request.find("\r\n")); }

TEST(BuildSynthesisRequest, WritesTheWholeRequest) {
  // The two Chinese characters become their six UTF-8 bytes in percent form, and the space becomes
  // '+'.
  EXPECT_EQ(BuildSynthesisRequest("tsn.baidu.com", u"24.abc", u"\u4F60\u597D ABC", kInitial),
            "GET /text2audio?lan=zh&ctp=1&cuid=0001&tok=24.abc&tex=%E4%BD%A0%E5%A5%BD+ABC&vol=5&per=0&spd=5&pit=5 "
            "HTTP/1.1\r\n"
            "Host: tsn.baidu.com\r\n"
            "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
            "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"
            "\r\n");
}

TEST(BuildSynthesisRequest, PutsEachChoiceUnderItsKey) {
  EXPECT_EQ(RequestLine(BuildSynthesisRequest("h", u"t", u"x", {u"15", u"4", u"9", u"0"})),
            "GET /text2audio?lan=zh&ctp=1&cuid=0001&tok=t&tex=x&vol=15&per=4&spd=9&pit=0 HTTP/1.1");
}

struct LineCase {
  const char* what;
  std::u16string token;
  std::u16string text;
  std::string query;  // tok and tex as they must go out
};

void PrintTo(const LineCase& c, std::ostream* out) { *out << c.what; }

class SynthesisRequestLine : public testing::TestWithParam<LineCase> {};

TEST_P(SynthesisRequestLine, CarriesTokenAndText) {
  EXPECT_EQ(RequestLine(BuildSynthesisRequest("h", GetParam().token, GetParam().text, kInitial)),
            "GET /text2audio?lan=zh&ctp=1&cuid=0001&" + GetParam().query + "&vol=5&per=0&spd=5&pit=5 HTTP/1.1");
}

// A surrogate pair in the token becomes a single '?', and so does a lone surrogate. CR and LF also
// become '?', so no token can break the request onto a new line.
INSTANTIATE_TEST_SUITE_P(
    Cases, SynthesisRequestLine,
    testing::Values(LineCase{"linesRunTogether", u"t", u"hello\r\nworld", "tok=t&tex=helloworld"},
                    LineCase{"loneBreaksRemoved", u"t", u"a\rb\nc\n\rd", "tok=t&tex=abcd"},
                    LineCase{"onlyLineBreaks", u"t", u"\r\n\r\n", "tok=t&tex="},
                    LineCase{"emptyToken", u"", u"x", "tok=&tex=x"},
                    LineCase{"tokenNotEncoded", u"24.a+b=%&#~!", u"x", "tok=24.a+b=%&#~!&tex=x"},
                    LineCase{"tokenNotTrimmedButItsSpacesCannotStand", u" 24.a ", u"x", "tok=?24.a?&tex=x"},
                    LineCase{"crLfCannotAddAHeader", u"a\r\nX-Injected: 1", u"x", "tok=a??X-Injected:?1&tex=x"},
                    LineCase{"crLfCannotAddARequest", u"a HTTP/1.1\r\n\r\nGET /", u"x",
                             "tok=a?HTTP/1.1????GET?/&tex=x"},
                    LineCase{"controlsAndDelCannotStand", std::u16string(u"\0\t\x1F\x7F", 4), u"x", "tok=????&tex=x"},
                    LineCase{"printableEdgesStand", u"!~", u"x", "tok=!~&tex=x"},
                    LineCase{"nonAsciiTokenCharacter", u"a\u4E2Db", u"x", "tok=a?b&tex=x"},
                    LineCase{"surrogatePairIsOneCharacter", u"a\U0001F600b", u"x", "tok=a?b&tex=x"},
                    LineCase{"unpairedSurrogate", u"a\xD800", u"x", "tok=a?&tex=x"}),
    [](const testing::TestParamInfo<LineCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
