// A text too long for one request: the pieces, as the service reads them.
#include <gtest/gtest.h>

#include <span>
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

// Parts repeated in turn to the length, the last one cut short.
std::u16string Cycled(std::span<const std::u16string_view> parts, std::size_t length) {
  std::u16string text;
  for (std::size_t i = 0; text.size() < length; i = (i + 3) % parts.size()) text += parts[i];
  text.resize(length);
  return text;
}

// Sentences of Chinese, English, digits and punctuation with line breaks, as a
// pasted article has them; none longer than a piece.
std::u16string MixedText(std::size_t length) {
  const std::u16string_view parts[] = {u"今天天气很好，",
                                       u"我们去公园散步。",
                                       u"The quick brown fox jumps over 13 lazy dogs. ",
                                       u"价格是 99.5 元！",
                                       u"\r\n",
                                       u"为什么？",
                                       u"第一、第二：完成；",
                                       u"Really? Yes! "};
  return Cycled(parts, length);
}

// A report's sentences, full of numbers whose marks are no pauses, quotes and
// brackets after sentence ends, and runs of spaces.
std::u16string NumbersText(std::size_t length) {
  const std::u16string_view parts[] = {u"毛利率提升至18.4%，",
                                       u"营收为11.30亿元。",
                                       u"The stock rose 2.36 dollars to 12.75, ",
                                       u"with 1,000,000 shares traded at 10:30. ",
                                       u"\r\n",
                                       u"请升级到3.2.1版本…",
                                       u"Wait... it works, e.g. here. ",
                                       u"他说：“明天见。”",
                                       u"(See 4.5.) ",
                                       u"第1.5节：完成！",
                                       u"Population: 7,900,000,000   "};
  return Cycled(parts, length);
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

// The service reads every piece within its limits, each has something to
// speak, and the pieces together are the text without its line breaks:
// nothing lost, doubled or reordered. Only spaces at a cut that the piece
// before had no room for are left out, and a cut text's leading spaces.
TEST_P(SynthesisRequestPieces, EachFitsAndTogetherTheyAreTheText) {
  const PiecesCase& c = GetParam();
  const std::vector<std::string> requests = BuildSynthesisRequests(c.endpoint, c.token, c.text, kInitial);
  EXPECT_EQ(CountSynthesisRequests(c.endpoint, c.token, c.text, kInitial), requests.size());
  // What each request speaks, as the service reads it, for the subtitles.
  const std::vector<std::u16string> texts = SynthesisPieceTexts(c.endpoint, c.token, c.text, kInitial);
  ASSERT_EQ(texts.size(), requests.size());
  if (c.requests != 0) {
    EXPECT_EQ(requests.size(), c.requests);
  } else {
    EXPECT_GT(requests.size(), 1u);
  }
  std::size_t origin = std::string("https://").size() + c.endpoint.host.size();
  if (c.endpoint.port != 443) origin += 1 + std::to_string(c.endpoint.port).size();
  const std::size_t targetLimit = std::min(kTargetLimit, kAddressLimit - origin);
  const std::u16string cleaned = WithoutLineBreaks(c.text);
  std::size_t at = 0;  // where the next piece is in the cleaned text
  bool full = false;   // the piece before had no room for one more space
  for (std::size_t i = 0; i < requests.size(); ++i) {
    const std::string& request = requests[i];
    const auto read = ReadRequest(request);
    EXPECT_TRUE(read.Accepted()) << read.target;
    EXPECT_LE(read.target.size(), targetLimit);
    ASSERT_TRUE(read.text);
    EXPECT_EQ(texts[i], *read.text);
    EXPECT_EQ(request, BuildSynthesisRequest(c.endpoint.host, c.token, *read.text, kInitial));
    if (requests.size() > 1) {
      EXPECT_NE(read.text->find_first_not_of(u' '), std::u16string::npos) << "a piece of spaces alone";
      const std::size_t spaces = cleaned.find_first_not_of(u' ', at);
      if (spaces != at && at != 0) {
        EXPECT_TRUE(full) << "spaces left out where the piece before had room";
      }
      at = spaces;
    }
    EXPECT_EQ(cleaned.substr(at, read.text->size()), *read.text);
    at += read.text->size();
    full = read.target.size() + 1 > targetLimit;
  }
  const std::u16string_view rest = std::u16string_view(cleaned).substr(std::min(at, cleaned.size()));
  if (!rest.empty()) {
    EXPECT_EQ(rest.find_first_not_of(u' '), std::u16string_view::npos) << ToUtf8(rest);
    EXPECT_TRUE(full) << "spaces left out where the last piece had room";
  }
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
        PiecesCase{"onlyLineBreaks", kProduction, kToken, u"\r\n\r\n", 1},
        // Spaces at a cut go with the piece before, as far as they fit.
        PiecesCase{"spacesAfterASentenceAtTheCut", kProduction, kToken,
                   u"Hello there." + std::u16string(30, u' ') + std::u16string(1200, u'x'), 3},
        PiecesCase{"spacesAfterTheLastSentence", kProduction, kToken,
                   std::u16string(830, u'a') + u"." + std::u16string(20, u' '), 1},
        PiecesCase{"oneWordAndTwoThousandSpaces", kProduction, kToken, u"word" + std::u16string(2000, u' '), 1},
        PiecesCase{"twoThousandSpacesBetweenSentences", kProduction, kToken,
                   MixedText(1000) + std::u16string(2000, u' ') + MixedText(1000), 0},
        PiecesCase{"twoThousandSpacesFirst", kProduction, kToken, std::u16string(2000, u' ') + MixedText(1000), 0},
        PiecesCase{"spacesAndLineBreaksAlone", kProduction, kToken, Repeated(u" \r\n", 2000), 1},
        PiecesCase{"twentyThousandCharactersWithNumbers", kProduction, kToken, NumbersText(20000), 0},
        PiecesCase{"numbersAndALongerConfiguredHost", {std::string(200, 'h'), 47443}, kToken, NumbersText(20000), 0}),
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
  // The spaces after the mark go with it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> requests = BuildSynthesisRequests(kProduction, kToken, c.text, kInitial);
    ASSERT_GT(requests.size(), 1u);
    for (std::size_t piece = 0; piece + 1 < requests.size(); ++piece) {
      const std::u16string text = ReadRequest(requests[piece]).text.value();
      ASSERT_FALSE(text.empty());
      const std::size_t mark = c.endsWith == u" " ? text.size() - 1 : text.find_last_not_of(u' ');
      ASSERT_NE(mark, std::u16string::npos);
      EXPECT_NE(c.endsWith.find(text[mark]), std::u16string_view::npos) << ToUtf8(text);
    }
  }
}

// A report read aloud: no number is cut in two, and no piece begins with the
// quote or bracket that closes the sentence before it.
TEST(SynthesisRequestPieces, NoCutInsideANumberNorBeforeAClosingMark) {
  const auto isDigit = [](char16_t unit) { return unit >= u'0' && unit <= u'9'; };
  const std::u16string_view closing = u"\"')]”’）】」』》";
  constexpr std::size_t npos = std::u16string_view::npos;
  for (const http::Endpoint& endpoint : {kProduction, http::Endpoint{std::string(200, 'h'), 47443}}) {
    SCOPED_TRACE(endpoint.host.size());
    const std::vector<std::string> requests = BuildSynthesisRequests(endpoint, kToken, NumbersText(20000), kInitial);
    ASSERT_GT(requests.size(), 1u);
    std::u16string before;
    for (const std::string& request : requests) {
      const std::u16string text = ReadRequest(request).text.value();
      ASSERT_FALSE(text.empty());
      EXPECT_EQ(closing.find(text.front()), npos) << ToUtf8(text.substr(0, 10));
      // Cut as in "1|8", "18.|4", "1,|000" or "10:|30".
      const std::u16string tail = before.substr(before.size() - std::min<std::size_t>(before.size(), 2));
      const bool afterMark = tail.size() == 2 && isDigit(tail[0]) && std::u16string_view(u".,:").find(tail[1]) != npos;
      const bool numberGoesOn = !tail.empty() && isDigit(text.front()) && (isDigit(tail.back()) || afterMark);
      EXPECT_FALSE(numberGoesOn) << ToUtf8(tail) << "|" << ToUtf8(text.substr(0, 10));
      before = text;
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
