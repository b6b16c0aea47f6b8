/*
 * Checks how a synthesis reply is classified and read, using one table of replies.
 * FindServiceError must return no value for audio, unknown or missing content types. For JSON or
 * any text type it must return a ServiceError holding the first top-level err_no and err_msg as
 * text. SynthesisReplyLimit must pick the read limit that matches that classification, so both
 * tests run over the same cases.
 */
#include "synthesis/SynthesisReply.h"

#include <gtest/gtest.h>

#include <ostream>

#include "platform/codepage/Utf.h"

namespace quillora {

// gtest calls this to print a ServiceError when a comparison fails; both fields are UTF-16 and are
// converted to UTF-8 for the stream.
void PrintTo(const ServiceError& error, std::ostream* out) {
  *out << "{" << ToUtf8(error.errNo) << ", " << ToUtf8(error.errMsg) << "}";
}

namespace {

// One reply and its expected reading: no error means the reply is taken as audio, while an empty
// ServiceError means a report in which neither member was found.
struct ReplyCase {
  // Used both as the printed case and as the generated test name, so each must be unique and a
  // valid identifier.
  const char* what;
  std::string contentType;
  std::string body;
  std::optional<ServiceError> error;
};

// Prints only the name, so a failure shows which case failed rather than a body of hundreds of
// characters.
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << c.what; }

class FindServiceErrorCases : public testing::TestWithParam<ReplyCase> {};

// Compares the whole optional, so a report where audio was expected fails as surely as a wrong
// field.
TEST_P(FindServiceErrorCases, TellsAnErrorReportFromAudio) {
  EXPECT_EQ(FindServiceError(GetParam().contentType, GetParam().body), GetParam().error);
}

// What is read of a reply follows the same rule: a report is cut at its own
// limit, audio fails beyond the audio limit.
TEST_P(FindServiceErrorCases, ReadsAReportOnlyAsFarAsItsLimit) {
  // The pair is compared as a whole: for a report the limit is kServiceErrorReadLimit with its
  // flag true, and for anything else it is kAudioReplyLimit with its flag false.
  const http::BodyLimit expected =
      GetParam().error ? http::BodyLimit{kServiceErrorReadLimit, true} : http::BodyLimit{kAudioReplyLimit, false};
  // Only the content type is passed, so the body plays no part in choosing the limit.
  EXPECT_EQ(SynthesisReplyLimit(GetParam().contentType), expected);
}

// Besides the two members, the report carries sn and idx, which the expected result ignores.
constexpr char kReport[] = R"({"err_no":502,"err_msg":"access token invalid or no longer valid","sn":"abc","idx":1})";
// The number is held as the text "502", as err_no is written in the reply.
const ServiceError kTokenInvalid{u"502", u"access token invalid or no longer valid"};

// The table checks several rules. Content types match regardless of case, leading space or
// parameters, yet application/jsonx still counts as audio. Values are cut to 200 UTF-16 units
// without splitting a surrogate pair, so 199 y followed by an escaped emoji keeps only the 199.
// Escapes are resolved, invalid UTF-8 reads as U+FFFD, and malformed input is read only up to
// where parsing stops.
INSTANTIATE_TEST_SUITE_P(
    Replies, FindServiceErrorCases,
    testing::Values(
        ReplyCase{"json", "application/json", kReport, kTokenInvalid},
        ReplyCase{"jsonWithParameterAndCase", " Application/JSON ; charset=utf-8", kReport, kTokenInvalid},
        ReplyCase{"textType", "text/plain", kReport, kTokenInvalid},
        ReplyCase{"htmlIsText", "TEXT/HTML", "<html>Bad Gateway</html>", ServiceError{}},
        ReplyCase{"missingMessage", "application/json", R"({"err_no": 3301 })", ServiceError{u"3301", u""}},
        ReplyCase{"escapesResolved", "application/json", R"({"err_msg" : "a \"b\" \u4e2d\\"})",
                  ServiceError{u"", u"a \"b\" \u4E2D\\"}},
        ReplyCase{"nameAsValueIsNoMember", "application/json", R"({"note":"err_no","err_no":7})",
                  ServiceError{u"7", u""}},
        ReplyCase{"emptyBody", "application/json", "", ServiceError{}},
        // A report cut at its limit ends anywhere: what could be read is shown,
        // and no value more than 200 characters of it.
        ReplyCase{"endsInsideTheMessage", "application/json", R"({"err_no":502,"err_msg":"access tok)",
                  ServiceError{u"502", u"access tok"}},
        ReplyCase{"endsAfterTheNumber", "text/plain", R"({"err_no":50)", ServiceError{u"50", u""}},
        ReplyCase{"longMessageCut", "application/json", R"({"err_msg":")" + std::string(300, 'y') + R"("})",
                  ServiceError{u"", std::u16string(200, u'y')}},
        ReplyCase{"longNumberCut", "application/json", R"({"err_no":)" + std::string(300, '9') + "}",
                  ServiceError{std::u16string(200, u'9'), u""}},
        ReplyCase{"messageOfExactlyTheLimit", "application/json", R"({"err_msg":")" + std::string(200, 'y') + R"("})",
                  ServiceError{u"", std::u16string(200, u'y')}},
        ReplyCase{"cutKeepsNoHalfCharacter", "application/json",
                  R"({"err_msg":")" + std::string(199, 'y') + R"(\uD83D\uDE00yy"})",
                  ServiceError{u"", std::u16string(199, u'y')}},
        // The members of the report itself, the first of each name; a string
        // unescaped, any other value as written.
        ReplyCase{"nestedMembersAreNotTheReport", "application/json",
                  R"({"data":{"err_no":5,"err_msg":"inner"},"list":[{"err_no":4}],"err_no":6})",
                  ServiceError{u"6", u""}},
        ReplyCase{"firstOfTwoMembersCounts", "application/json",
                  R"({"err_no":1,"err_no":2,"err_msg":"a","err_msg":"b"})", ServiceError{u"1", u"a"}},
        ReplyCase{"numberAsAString", "application/json", R"({"err_no":"502"})", ServiceError{u"502", u""}},
        ReplyCase{"otherValuesAsWritten", "application/json", R"({"err_no":5.0E2,"err_msg":true})",
                  ServiceError{u"5.0E2", u"true"}},
        ReplyCase{"nullAsWritten", "application/json", R"({"err_no":null,"err_msg":false})",
                  ServiceError{u"null", u"false"}},
        ReplyCase{"objectOrArrayIsNoValue", "application/json", R"({"err_no":{"a":1},"err_msg":[1,2]})",
                  ServiceError{}},
        ReplyCase{"surrogatePairEscape", "application/json", R"({"err_msg":"\ud83d\ude00 \u4E2D"})",
                  ServiceError{u"", u"\U0001F600 \u4E2D"}},
        ReplyCase{"invalidUtf8IsTheReplacementCharacter", "application/json", "{\"err_msg\":\"bad \xFF byte\"}",
                  ServiceError{u"", u"bad \uFFFD byte"}},
        ReplyCase{"numberBeyondADoubleAsWritten", "application/json", R"({"err_no":1)" + std::string(400, '0') + "}",
                  ServiceError{u"1" + std::u16string(199, u'0'), u""}},
        ReplyCase{"textThatIsNoJson", "text/plain", R"(error "err_no":7)", ServiceError{}},
        // A report not well formed is read as far as the parser takes it: a
        // string up to what stops it, and nothing after.
        ReplyCase{"endsInsideAnEscape", "application/json", R"({"err_no":502,"err_msg":"cut \uD83D\uDE0)",
                  ServiceError{u"502", u"cut "}},
        ReplyCase{"endsAfterABackslash", "application/json", R"({"err_msg":"cut \)", ServiceError{u"", u"cut "}},
        ReplyCase{"unknownEscapeStopsTheReading", "application/json", R"({"err_msg":"a\qb","err_no":5})",
                  ServiceError{u"", u"a"}},
        ReplyCase{"loneSurrogateEscapeStopsTheReading", "application/json", R"({"err_msg":"a\uDE00b"})",
                  ServiceError{u"", u"a"}},
        ReplyCase{"highSurrogateWithoutItsPair", "application/json", R"({"err_msg":"a\uD83D\u0041"})",
                  ServiceError{u"", u"a"}},
        ReplyCase{"controlCharacterStopsTheReading", "application/json", "{\"err_msg\":\"line\nbreak\"}",
                  ServiceError{u"", u"line"}},
        ReplyCase{"missingColon", "application/json", R"({"err_no" 5,"err_msg":"x"})", ServiceError{}},
        ReplyCase{"literalNotWellFormed", "application/json", R"({"err_no":502x,"err_msg":"x"})",
                  ServiceError{u"502", u""}},
        ReplyCase{"audio", "audio/mp3", kReport, std::nullopt},
        ReplyCase{"audioMpeg", "audio/mpeg", "ID3\x03", std::nullopt},
        ReplyCase{"noContentType", "", kReport, std::nullopt},
        ReplyCase{"otherApplicationType", "application/octet-stream", kReport, std::nullopt},
        ReplyCase{"jsonLookalike", "application/jsonx", kReport, std::nullopt}),
    [](const testing::TestParamInfo<ReplyCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
