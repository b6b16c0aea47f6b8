// The cues of what is heard: where the text breaks into cues and lines, and
// when each cue shows, from the frames of each piece's audio.
#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "synthesis/Mp3Join.h"
#include "synthesis/Subtitles.h"
#include "synthesis/TextPieces.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

using std::chrono::milliseconds;

std::u16string Repeat(std::u16string_view text, std::size_t times) {
  std::u16string repeated;
  for (std::size_t i = 0; i < times; ++i) repeated += text;
  return repeated;
}

std::vector<std::u16string> CueTexts(std::u16string_view text) {
  const TimedPiece piece{std::u16string(text), 16000};
  std::vector<std::u16string> texts;
  for (const Cue& cue : CuesOf({&piece, 1}, 16000)) texts.push_back(cue.text);
  return texts;
}

struct CueCase {
  const char* name;
  std::u16string text;
  std::vector<std::u16string> cues;
};

void PrintTo(const CueCase& c, std::ostream* out) { *out << c.name; }

class CueTextsOfAPiece : public ::testing::TestWithParam<CueCase> {};

TEST_P(CueTextsOfAPiece, AreWholeSentencesInLinesThatFit) { EXPECT_EQ(CueTexts(GetParam().text), GetParam().cues); }

// A line holds 20 Chinese characters or 42 others; a cue two lines.
INSTANTIATE_TEST_SUITE_P(
    Texts, CueTextsOfAPiece,
    ::testing::Values(
        CueCase{"sentences", u"今天天气很好。我们去公园吧！", {u"今天天气很好。", u"我们去公园吧！"}},
        CueCase{"englishSentences", u"Hello world. How are you? Fine.", {u"Hello world.", u"How are you?", u"Fine."}},
        // No mark, no space: cut between characters, 20 to a line.
        CueCase{"noMarks", Repeat(u"长", 45), {Repeat(u"长", 20) + u"\n" + Repeat(u"长", 20), Repeat(u"长", 5)}},
        CueCase{"surrogatePairsStayWhole", Repeat(u"𠀀", 21), {Repeat(u"𠀀", 20) + u"\n" + u"𠀀"}},
        // Each line ends after its last clause mark that fits.
        CueCase{"clauses",
                u"春天来了，小草从地下探出头来，花儿也都开了，小鸟在枝头欢快地唱着歌，孩子们在田野里奔跑。",
                {u"春天来了，小草从地下探出头来，\n花儿也都开了，小鸟在枝头欢快地唱着歌，", u"孩子们在田野里奔跑。"}},
        // 24 wide characters and 6 letters: more than a line holds.
        CueCase{"mixedChineseAndEnglish",
                u"这个版本支持SRT和LRC两种字幕格式，导出时可以任选其一。",
                {u"这个版本支持SRT和LRC两种字幕格式，\n导出时可以任选其一。"}},
        CueCase{
            "numbers", u"今年增长了18.4%，达到3.5万人。明年再看。", {u"今年增长了18.4%，达到3.5万人。", u"明年再看。"}},
        // Without clause marks a line ends at its last space; the spaces at
        // a cut are in no line.
        CueCase{"words",
                Repeat(u"word ", 19) + u"word",
                {Repeat(u"word ", 7) + u"word\n" + Repeat(u"word ", 7) + u"word", u"word word word word"}},
        CueCase{"spacesAtACut", std::u16string(40, u'a') + u"  bbbb", {std::u16string(40, u'a') + u"\nbbbb"}},
        CueCase{"spacesBetweenSentences", u"  Hello.   World.  ", {u"Hello.", u"World."}},
        CueCase{"quotesStayWithTheirSentence", u"他说：“走吧。”然后走了。", {u"他说：“走吧。”", u"然后走了。"}},
        // A quote that opens a line is no clause's end.
        CueCase{
            "quoteOpensALongSentence", u"”" + Repeat(u"长", 22), {u"”" + Repeat(u"长", 19) + u"\n" + Repeat(u"长", 3)}},
        CueCase{"runsOfMarks", u"真的吗?! 是的……", {u"真的吗?!", u"是的……"}},
        CueCase{"singleCharacter", u"好", {u"好"}}, CueCase{"singleMark", u"。", {u"。"}},
        CueCase{"spacesAlone", u"   ", {}}),
    [](const ::testing::TestParamInfo<CueCase>& info) { return std::string(info.param.name); });

// A line's room: 20 Chinese characters, 42 others, or the same share of each.
bool LineFits(std::u16string_view line) {
  std::size_t wide = 0, narrow = 0;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] >= 0xDC00 && line[at] <= 0xDFFF) continue;  // the second half of a pair
    (line[at] >= 0x2E80 ? wide : narrow) += 1;
  }
  return wide * 42 + narrow * 20 <= 20 * 42;
}

TEST(Cues, OfALongTextFitAndHoldTheTextInOrder) {
  std::u16string text;
  while (text.size() < 20000) {
    text += u"第一章的内容在这里继续，声音会一段一段地合成，然后连成一个文件。";
    text +=
        u"The pieces are cut at punctuation, each one a request of its own, and this sentence runs on without "
        u"any clause mark until it has to be cut at a space somewhere. ";
    text += u"一个没有标点的很长的句子会在字与字之间被切开直到每一行都不超过二十个汉字为止";
  }
  std::vector<TimedPiece> pieces;
  for (const std::u16string_view piece : CutIntoPieces(text, 900)) pieces.push_back({std::u16string(piece), 48000});
  const std::vector<Cue> cues = CuesOf(pieces, 16000);
  ASSERT_GT(cues.size(), pieces.size());
  std::size_t at = 0;
  for (const Cue& cue : cues) {
    std::size_t lines = 0;
    for (std::size_t begin = 0; begin <= cue.text.size(); ++lines) {
      std::size_t end = cue.text.find(u'\n', begin);
      if (end == std::u16string::npos) end = cue.text.size();
      const std::u16string_view line = std::u16string_view(cue.text).substr(begin, end - begin);
      ASSERT_FALSE(line.empty());
      ASSERT_NE(line.front(), u' ');
      ASSERT_NE(line.back(), u' ');
      ASSERT_TRUE(LineFits(line)) << std::string(line.begin(), line.end());
      while (at < text.size() && text[at] == u' ') ++at;
      ASSERT_EQ(std::u16string_view(text).substr(at, line.size()), line);
      at += line.size();
      begin = end + 1;
    }
    ASSERT_LE(lines, 2u);
  }
  while (at < text.size() && text[at] == u' ') ++at;
  EXPECT_EQ(at, text.size());
}

// A piece's audio as whole frames, joined: what it lasts comes from its frames.
TimedPiece PieceOfFrames(Mp3Join& join, std::u16string text, const std::vector<const FrameKind*>& kinds,
                         std::size_t frames, int& sampleRate) {
  std::string audio;
  for (std::size_t i = 0; i < frames; ++i) audio += Frame(*kinds[i % kinds.size()]);
  const JoinStep step = join.Append(audio);
  const auto& joined = std::get<JoinedPiece>(step);
  sampleRate = joined.sampleRate;
  return {std::move(text), std::uint64_t{joined.frames} * joined.samplesPerFrame};
}

struct FramesCase {
  const char* name;
  std::vector<const FrameKind*> kinds;  // in turn, frame by frame
  std::vector<milliseconds> starts;     // of pieces of 3, 5 and 7 frames
  milliseconds end;
};

void PrintTo(const FramesCase& c, std::ostream* out) { *out << c.name; }

class EachPiecesFirstCue : public ::testing::TestWithParam<FramesCase> {};

TEST_P(EachPiecesFirstCue, StartsWhereTheFramesBeforeItEnd) {
  const FramesCase& c = GetParam();
  Mp3Join join;
  int sampleRate = 0;
  std::vector<TimedPiece> pieces;
  for (const std::size_t frames : {3, 5, 7}) {
    pieces.push_back(PieceOfFrames(join, u"第一句。第二句很长很长很长。", c.kinds, frames, sampleRate));
  }
  const std::vector<Cue> cues = CuesOf(pieces, sampleRate);
  ASSERT_EQ(cues.size(), 6u);
  for (std::size_t piece = 0; piece < 3; ++piece) EXPECT_EQ(cues[2 * piece].start, c.starts[piece]) << piece;
  EXPECT_EQ(cues.back().end, c.end);
}

// 576 samples at 16 kHz last 36 ms, at 24 kHz 24 ms; 1,152 at 44.1 kHz
// 26.12 ms, rounded to the nearest millisecond.
INSTANTIATE_TEST_SUITE_P(Streams, EachPiecesFirstCue,
                         ::testing::Values(FramesCase{"constantAt16kHz",
                                                      {&kMpeg2Layer3Mono},
                                                      {milliseconds{0}, milliseconds{108}, milliseconds{288}},
                                                      milliseconds{540}},
                                           FramesCase{"variableAt16kHz",
                                                      {&kMpeg2Layer3Mono, &kMpeg2Layer3Mono32, &kMpeg2Layer3Mono32},
                                                      {milliseconds{0}, milliseconds{108}, milliseconds{288}},
                                                      milliseconds{540}},
                                           FramesCase{"constantAt24kHz",
                                                      {&kMpeg2Layer3Mono8},
                                                      {milliseconds{0}, milliseconds{72}, milliseconds{192}},
                                                      milliseconds{360}},
                                           FramesCase{"variableAt24kHz",
                                                      {&kMpeg2Layer3Mono8At32, &kMpeg2Layer3Mono8},
                                                      {milliseconds{0}, milliseconds{72}, milliseconds{192}},
                                                      milliseconds{360}},
                                           FramesCase{"frameOf1152At44kHz",
                                                      {&kMpeg1Layer3Stereo},
                                                      {milliseconds{0}, milliseconds{78}, milliseconds{209}},
                                                      milliseconds{392}}),
                         [](const ::testing::TestParamInfo<FramesCase>& info) { return std::string(info.param.name); });

struct TimesCase {
  const char* name;
  std::vector<TimedPiece> pieces;  // at 16 kHz
  std::vector<Cue> cues;
};

void PrintTo(const TimesCase& c, std::ostream* out) { *out << c.name; }

class CueTimes : public ::testing::TestWithParam<TimesCase> {};

TEST_P(CueTimes, ShareEachPieceBySpokenCharacters) { EXPECT_EQ(CuesOf(GetParam().pieces, 16000), GetParam().cues); }

Cue At(std::u16string text, int start, int end) { return {std::move(text), milliseconds{start}, milliseconds{end}}; }

INSTANTIATE_TEST_SUITE_P(
    Pieces, CueTimes,
    ::testing::Values(
        // 2, 10 and 1 spoken characters of 13 in one second; punctuation and
        // spaces take none.
        TimesCase{"onePiece",
                  {{u"你好。 Hello, world! 1.", 16000}},
                  {At(u"你好。", 0, 154), At(u"Hello, world!", 154, 923), At(u"1.", 923, 1000)}},
        TimesCase{"twoPieces",
                  {{u"一二三四。", 1600}, {u"五。六七八。", 3200}},
                  {At(u"一二三四。", 0, 100), At(u"五。", 100, 150), At(u"六七八。", 150, 300)}},
        // Marks alone speak nothing, yet each cue shows for a while.
        TimesCase{"marksAlone",
                  {{u"。。 ！", 1600}, {u"好。", 1600}},
                  {At(u"。。", 0, 50), At(u"！", 50, 100), At(u"好。", 100, 200)}},
        // A piece of spaces has no cue: the cue before shows through it.
        TimesCase{"spacesBetween",
                  {{u"一。", 1600}, {u"   ", 1600}, {u"二。", 1600}},
                  {At(u"一。", 0, 200), At(u"二。", 200, 300)}},
        TimesCase{"spacesAtTheEnd", {{u"一。", 1600}, {u" ", 1600}}, {At(u"一。", 0, 200)}},
        // Audio too short for its cues still gives times that increase.
        TimesCase{"noAudio", {{u"一。二。三。", 0}}, {At(u"一。", 0, 1), At(u"二。", 1, 2), At(u"三。", 2, 3)}},
        TimesCase{"noPieces", {}, {}}),
    [](const ::testing::TestParamInfo<TimesCase>& info) { return std::string(info.param.name); });

TEST(SubtitleFiles, SrtIsUtf8WithABomAndCrLfNumberedCues) {
  const std::vector<Cue> cues{At(u"你好\n世界", 0, 1500), At(u"Hi", 3'723'004, 360'000'000)};
  EXPECT_EQ(SrtOf(cues),
            "\xEF\xBB\xBF"
            "1\r\n00:00:00,000 --> 00:00:01,500\r\n你好\r\n世界\r\n\r\n"
            "2\r\n01:02:03,004 --> 100:00:00,000\r\nHi\r\n\r\n");
  EXPECT_EQ(SrtOf({}), "\xEF\xBB\xBF");
}

TEST(SubtitleFiles, LrcHasOneLineForEachTimeAndMarksTheEnd) {
  // Two starts within one hundredth still get two times.
  const std::vector<Cue> cues{At(u"你好\n世界", 0, 1234), At(u"Hi", 1234, 1236), At(u"Ho", 1236, 6'000'009)};
  EXPECT_EQ(LrcOf(cues),
            "[00:00.00]你好 世界\r\n"
            "[00:01.23]Hi\r\n"
            "[00:01.24]Ho\r\n"
            "[100:00.00]\r\n");
  EXPECT_EQ(LrcOf({}), "");
}

}  // namespace
}  // namespace quillora
