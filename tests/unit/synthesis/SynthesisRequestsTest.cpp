// A text too long for one request: the pieces, as the service reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/codepage/Utf.h"
#include "synthesis/SynthesisRequest.h"
#include "tests/support/wire/SpeechServiceReading.h"

namespace quillora {
namespace {

using testing::ReadRequest;

const VoiceChoices kInitial{u"5", u"0", u"5", u"5"};
const http::Endpoint kProduction{"tsn.baidu.com", 443};
// A token as the OAuth endpoint hands them out: 70 characters. With it and
// the initial choices the target without text takes 138 characters, which
// leaves 841 of the 979 for the encoded text.
const std::u16string kToken = u"24.6c5e1ff107f0e8bcef8c46d3424a0e78.2592000.1520394452.282335-11223344";
constexpr std::size_t kRoom = 841;

std::u16string Repeated(std::u16string_view part, std::size_t times) {
  std::u16string text;
  for (std::size_t i = 0; i < times; ++i) text += part;
  return text;
}

// Sentences of Chinese, English, digits and punctuation with line breaks, as a
// pasted article has them; none longer than a piece.
std::u16string MixedText(std::size_t length) {
  const std::u16string_view parts[] = {u"今天天气很好，", u"我们去公园散步。", u"The quick brown fox jumps over 13 lazy dogs. ",
                                       u"价格是 99.5 元！", u"\r\n", u"为什么？", u"第一、第二：完成；", u"Really? Yes! "};
  std::u16string text;
  for (std::size_t i = 0; text.size() < length; i = (i + 3) % std::size(parts)) text += parts[i];
  text.resize(length);
  return text;
}

std::u16string WithoutLineBreaks(std::u16string text) {
  std::erase(text, u'\r');
  std::erase(text, u'\n');
  return text;
}

struct PiecesCase {
  const char* name;
  http::Endpoint endpoint;
  std::u16string token;
  std::u16string text;
  std::size_t requests;  // 0: more than one, however many
};

void PrintTo(const PiecesCase& c, std::ostream* out) { *out << c.name; }

class SynthesisRequestPieces : public ::testing::TestWithParam<PiecesCase> {};

// The service reads every piece within its limits, and the pieces together
// are the text without its line breaks: nothing lost, doubled or reordered.
TEST_P(SynthesisRequestPieces, EachFitsAndTogetherTheyAreTheText) {
  const PiecesCase& c = GetParam();
  const std::vector<std::string> requests = BuildSynthesisRequests(c.endpoint, c.token, c.text, kInitial);
  EXPECT_EQ(CountSynthesisRequests(c.endpoint, c.token, c.text, kInitial), requests.size());
  if (c.requests != 0) {
    EXPECT_EQ(requests.size(), c.requests);
  } else {
    EXPECT_GT(requests.size(), 1u);
  }
  std::size_t origin = std::string("https://").size() + c.endpoint.host.size();
  if (c.endpoint.port != 443) origin += 1 + std::to_string(c.endpoint.port).size();
  std::u16string joined;
  for (const std::string& request : requests) {
    const auto read = ReadRequest(request);
    EXPECT_TRUE(read.Accepted()) << read.target;
    EXPECT_LE(read.target.size(), kTargetLimit);
    EXPECT_LE(origin + read.target.size(), kAddressLimit);
    ASSERT_TRUE(read.text);
    EXPECT_EQ(request, BuildSynthesisRequest(c.endpoint.host, c.token, *read.text, kInitial));
    joined += *read.text;
  }
  EXPECT_EQ(joined, WithoutLineBreaks(c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SynthesisRequestPieces,
    ::testing::Values(
        PiecesCase{"justFits", kProduction, kToken, std::u16string(kRoom, u'a'), 1},
        PiecesCase{"oneCharacterOver", kProduction, kToken, std::u16string(kRoom + 1, u'a'), 2},
        // 9 characters each: 93 fill 837 of the 841.
        PiecesCase{"chineseJustFits", kProduction, kToken, std::u16string(93, u'中'), 1},
        PiecesCase{"chineseOneOver", kProduction, kToken, std::u16string(94, u'中'), 2},
        // Encoded twice: 5 characters each.
        PiecesCase{"percentSignsJustFit", kProduction, kToken, std::u16string(168, u'%'), 1},
        PiecesCase{"percentSignsOneOver", kProduction, kToken, std::u16string(169, u'%'), 2},
        PiecesCase{"lineBreaksTakeNoRoom", kProduction, kToken, Repeated(u"a\r\n", kRoom), 1},
        PiecesCase{"pastedThousandCharacters", kProduction, kToken, MixedText(1000), 0},
        PiecesCase{"loadedTwentyThousandCharacters", kProduction, kToken, MixedText(20000), 0},
        PiecesCase{"sentenceWithoutMarksLongerThanAPiece", kProduction, kToken, std::u16string(300, u'中'), 4},
        PiecesCase{"surrogatePairAtTheCut", kProduction, kToken,
                   std::u16string(kRoom - 6, u'a') + u"\U0001F600" + std::u16string(10, u'b'), 2},
        PiecesCase{"longerConfiguredHost", {std::string(200, 'h'), 47443}, kToken, MixedText(2000), 0},
        PiecesCase{"emptyToken", kProduction, u"", MixedText(3000), 0},
        // Room for one Chinese character at a time.
        PiecesCase{"longTokenLeavesLittleRoom", kProduction, std::u16string(900, u't'), MixedText(300), 0},
        PiecesCase{"onlyLineBreaks", kProduction, kToken, u"\r\n\r\n", 1}),
    [](const ::testing::TestParamInfo<PiecesCase>& info) { return std::string(info.param.name); });

// Every piece but the last ends where a listener expects a pause.
TEST(SynthesisRequestPieces, CutAfterTheLastPauseThatFits) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string_view endsWith;  // each piece but the last ends with one of these
  };
  const Case cases[] = {
      {"sentenceEnds", MixedText(5000), u"。！？；….!?;"},
      {"clauseMarks", Repeated(u"一二三四五六七八九十，", 40), u"，"},
      {"clauseMarksBeforeSpaces", Repeated(u"one two three four: ", 100), u":"},
      {"spaces", Repeated(u"word ", 500), u" "},
      {"sentenceEndBeforeClauseMarks", Repeated(u"一，二，三，四。", 50), u"。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> requests = BuildSynthesisRequests(kProduction, kToken, c.text, kInitial);
    ASSERT_GT(requests.size(), 1u);
    for (std::size_t piece = 0; piece + 1 < requests.size(); ++piece) {
      const std::u16string text = ReadRequest(requests[piece]).text.value();
      ASSERT_FALSE(text.empty());
      EXPECT_NE(c.endsWith.find(text.back()), std::u16string_view::npos) << ToUtf8(text);
    }
  }
}

// Cut as late as fits: a piece without marks is full, and the next character
// would not have fitted.
TEST(SynthesisRequestPieces, APieceWithoutPausesIsFull) {
  const std::vector<std::string> requests =
      BuildSynthesisRequests(kProduction, kToken, std::u16string(300, u'中'), kInitial);
  ASSERT_EQ(requests.size(), 4u);
  for (std::size_t piece = 0; piece < 3; ++piece) EXPECT_EQ(ReadRequest(requests[piece]).text->size(), 93u);
}

TEST(SynthesisRequestPieces, ASurrogatePairIsNeverCut) {
  const std::u16string text = std::u16string(kRoom - 6, u'a') + u"\U0001F600" + std::u16string(10, u'b');
  const std::vector<std::string> requests = BuildSynthesisRequests(kProduction, kToken, text, kInitial);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(ReadRequest(requests[0]).text, std::u16string(kRoom - 6, u'a'));
}

// A token that leaves no room for a single character: the text goes out whole,
// for the service to answer.
TEST(SynthesisRequestPieces, ATokenThatLeavesNoRoomSendsOneRequest) {
  const std::u16string token(950, u't');
  const std::u16string text = MixedText(500);
  EXPECT_EQ(BuildSynthesisRequests(kProduction, token, text, kInitial),
            (std::vector<std::string>{BuildSynthesisRequest("tsn.baidu.com", token, text, kInitial)}));
}

// A text that fits goes out exactly as one request always has.
TEST(SynthesisRequestPieces, ATextThatFitsIsTheOneRequest) {
  const std::u16string text = u"你好 ABC\r\nworld";
  EXPECT_EQ(BuildSynthesisRequests(kProduction, kToken, text, kInitial),
            (std::vector<std::string>{BuildSynthesisRequest("tsn.baidu.com", kToken, text, kInitial)}));
}

}  // namespace
}  // namespace quillora
