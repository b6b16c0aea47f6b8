// Replies made by lame, joined, and read back by standard decoders: sox and
// GStreamer (the player's) read a length from a header frame when there is
// one, mpg123 decodes every frame.
#include <gtest/gtest.h>

#include <future>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <future>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "platform/files/FileIo.h"
#include "synthesis/LongSynthesis.h"
#include "synthesis/Mp3Join.h"
#include "synthesis/Subtitles.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/process/RunProgram.h"
#include "tests/support/sound/LameReply.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Speech's usual rates, for which lame makes MPEG-2 frames of 576 samples.
constexpr int kSpeechRate = kLameSpeechRate;
constexpr int kHigherSpeechRate = 24000;
constexpr std::int64_t kFrameSamples = 576;

class Mp3JoinDecoderTest : public ScratchFolderTest {
 protected:
  std::string Reply(const std::string& name, int samples, double frequency, Encoding encoding = {}) {
    return LameReply(folder_, name, samples, frequency, encoding);
  }

  // The samples of every audio frame of a reply, as mpg123 decodes them with
  // no padding skipped.
  std::int64_t FrameSamples(const std::string& reply) {
    const fs::path part = folder_ / "part.mp3";
    WriteFile(part, reply);
    return Mpg123Samples(part, false);
  }

  // The joined stream as a writer puts it down: the slot, the parts, then
  // the header frame over the slot.
  static std::string Stream(Mp3Join& join, const std::vector<std::string>& replies) {
    std::string stream;
    for (const std::string& reply : replies) {
      const JoinStep step = join.Append(reply);
      if (!std::holds_alternative<JoinedPiece>(step)) {
        ADD_FAILURE() << "a reply does not join";
        return stream;
      }
      if (stream.empty()) stream.assign(join.HeaderSlotLength(), '\0');
      stream += std::get<JoinedPiece>(step).audio;
    }
    return stream.replace(0, join.HeaderSlotLength(), join.HeaderFrame());
  }

  // Each decoder's length of the file in samples at that rate: sox and
  // GStreamer read it from a header frame when there is one, mpg123 decodes
  // every frame, less the padding a header frame tells it to skip.
  std::vector<std::int64_t> DecodedSamples(const fs::path& file, int rate) {
    return {SoxSamples(file), GstreamerSamples(file, rate), Mpg123Samples(file)};
  }

  // The length in samples that sox gives the file.
  std::int64_t SoxSamples(const fs::path& file) {
    const fs::path output = folder_ / "soxi.txt";
    EXPECT_TRUE(RunProgram({"soxi", "-s", file.string()}, output));
    return std::stoll("0" + ReadWholeFile(output));
  }

  // The length in samples that GStreamer's discoverer gives the file, from
  // "Duration: 0:00:02.736000000".
  std::int64_t GstreamerSamples(const fs::path& file, int rate) {
    const fs::path output = folder_ / "discoverer.txt";
    EXPECT_TRUE(RunProgram({"gst-discoverer-1.0", file.string()}, output));
    const std::string report = ReadWholeFile(output);
    const std::size_t at = report.find("Duration: ");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no duration in: " << report;
      return 0;
    }
    int hours = 0, minutes = 0;
    long long seconds = 0, nanoseconds = 0;
    EXPECT_EQ(std::sscanf(report.c_str() + at, "Duration: %d:%d:%lld.%lld", &hours, &minutes, &seconds, &nanoseconds),
              4);
    const long long total = ((hours * 60LL + minutes) * 60 + seconds) * 1'000'000'000 + nanoseconds;
    return total * rate / 1'000'000'000;
  }

  // The samples that mpg123 decodes from the file; all its frames' without
  // the padding that a header frame tells it to skip.
  std::int64_t Mpg123Samples(const fs::path& file, bool skipPadding = true) {
    const fs::path output = folder_ / "decoded.raw";
    std::vector<std::string> mpg123{"mpg123", "--quiet", "--mono", "--outfile", output.string(), file.string()};
    if (!skipPadding) mpg123.insert(mpg123.begin() + 1, "--no-gapless");
    EXPECT_TRUE(RunProgram(mpg123));
    return static_cast<std::int64_t>(fs::file_size(output) / 2);
  }
};

TEST_F(Mp3JoinDecoderTest, DecodersReadTheJoinAsLongAsItsParts) {
  const std::vector<int> tones{11200, 20800, 7200};
  const std::vector<std::string> replies{Reply("first", tones[0], 440, {kSpeechRate, true}),
                                         Reply("second", tones[1], 660, {kSpeechRate, false}),
                                         Reply("third", tones[2], 330, {kSpeechRate, true})};
  // lame's layout, which the join must undo.
  for (const std::string& reply : replies) {
    ASSERT_TRUE(reply.starts_with("ID3"));
    ASSERT_EQ(reply.substr(reply.size() - 128, 3), "TAG");
  }
  std::int64_t soxParts = 0;
  std::int64_t frameParts = 0;  // every audio frame of the parts
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const fs::path part = folder_ / ("part" + std::to_string(i) + ".mp3");
    WriteFile(part, replies[i]);
    soxParts += SoxSamples(part);
    frameParts += Mpg123Samples(part, false);
  }
  // sox reads the tones' lengths from the header frames.
  ASSERT_EQ(soxParts, tones[0] + tones[1] + tones[2]);
  const fs::path joined = folder_ / "joined.mp3";
  Mp3Join join;
  WriteFile(joined, Stream(join, replies));

  // The join lasts as long as the parts' frames: longer than their tones by
  // lame's padding at the ends of each part, which only the parts' own header
  // frames told of. Within one frame, for a decoder's own delay (mpg123 skips
  // 529 samples where a header frame stands). A part's header frame kept
  // would cut the join to the first part's length; without a header frame of
  // its own GStreamer would guess its length from the bitrate of the first
  // frames, 1367 samples over here.
  for (const std::int64_t samples : DecodedSamples(joined, kSpeechRate)) {
    EXPECT_GT(samples, soxParts);
    EXPECT_NEAR(samples, frameParts, kFrameSamples);
  }
}

struct StreamCase {
  const char* name;
  Encoding encoding;
};

void PrintTo(const StreamCase& c, std::ostream* out) { *out << c.name; }

class JoinedStreams : public Mp3JoinDecoderTest, public testing::WithParamInterface<StreamCase> {};

// Pieces of one rate and one bitrate or many: at 24 kHz lame's 32 kbit/s
// frame is too small for the header, which then takes a higher bitrate.
TEST_P(JoinedStreams, LastAsLongAsTheirPartsFrames) {
  const Encoding encoding = GetParam().encoding;
  std::vector<std::string> replies;
  std::int64_t frameParts = 0;
  for (const int samples : {9000, 17000, 5000}) {
    replies.push_back(Reply("piece" + std::to_string(replies.size()), samples * encoding.rate / kSpeechRate,
                            440 + 110 * static_cast<double>(replies.size()), encoding));
    frameParts += FrameSamples(replies.back());
  }
  const fs::path joined = folder_ / "joined.mp3";
  Mp3Join join;
  WriteFile(joined, Stream(join, replies));
  const std::string header = join.HeaderFrame();
  ASSERT_EQ(header.substr(4 + 9, 4), encoding.vbr ? "Xing" : "Info");
  for (const std::int64_t samples : DecodedSamples(joined, encoding.rate)) {
    EXPECT_NEAR(samples, frameParts, kFrameSamples);
  }
}

INSTANTIATE_TEST_SUITE_P(Encodings, JoinedStreams,
                         testing::Values(StreamCase{"ConstantAt16kHz", {kSpeechRate, false}},
                                         StreamCase{"VariableAt16kHz", {kSpeechRate, true}},
                                         StreamCase{"ConstantAt24kHz", {kHigherSpeechRate, false}},
                                         StreamCase{"VariableAt24kHz", {kHigherSpeechRate, true}}),
                         [](const testing::TestParamInfo<StreamCase>& info) { return std::string(info.param.name); });

// What decoders would garble is refused: another rate, another number of
// channels.
TEST_F(Mp3JoinDecoderTest, PiecesOfAnotherFormAreRefused) {
  const std::string first = Reply("first", 8000, 440);
  for (const Encoding other : {Encoding{kHigherSpeechRate}, Encoding{kSpeechRate, false, 2}}) {
    Mp3Join join;
    ASSERT_TRUE(std::holds_alternative<JoinedPiece>(join.Append(first)));
    const JoinStep step = join.Append(Reply("other", 8000, 440, other));
    ASSERT_TRUE(std::holds_alternative<JoinFault>(step));
    EXPECT_EQ(std::get<JoinFault>(step), JoinFault::FormDiffers);
  }
}

// A loaded chapter: its pieces answered by lame's replies of several lengths
// and both kinds of bitrate, in turn; the file written as they come lasts as
// long as all their frames.
TEST_F(Mp3JoinDecoderTest, AChaptersFileLastsAsLongAsItsPieces) {
  std::u16string text;
  while (text.size() < 20000) {
    text += u"第一章的内容在这里继续，声音会一段一段地合成，然后连成一个文件。";
    text += u"The pieces are cut at punctuation, each one a request of its own. ";
  }
  text.resize(20000);
  const std::vector<std::string> replies{Reply("a", 12000, 440), Reply("b", 30000, 550, {kSpeechRate, true}),
                                         Reply("c", 21000, 330), Reply("d", 6000, 660, {kSpeechRate, true})};
  std::vector<std::int64_t> replySamples;
  for (const std::string& reply : replies) replySamples.push_back(FrameSamples(reply));

  std::size_t sent = 0;
  std::int64_t frameParts = 0;
  const http::Endpoint endpoint{"tsn.example.test", 443};
  LongSynthesisSettings settings;
  settings.route = {endpoint, {}, {}};
  settings.send = [&](const http::Route&, const http::BodyLimitFor&, std::string_view) -> http::Outcome {
    frameParts += replySamples[sent % replies.size()];
    return http::Reply{200, "audio/mp3", replies[sent++ % replies.size()]};
  };
  settings.audioPath = folder_ / "chapter.mp3";
  // Nothing here is a window's: each step runs where it is posted.
  settings.post = [](std::function<void()> call) { call(); };
  std::promise<LongSynthesisEnd> ended;
  const LongSynthesis synthesis(
      BuildSynthesisRequests(endpoint, u"tok", text, {u"5", u"0", u"5", u"5"}), std::move(settings),
      {[](const PieceStarting&) {}, [](PieceCame) {}, [&ended](const LongSynthesisEnd& end) { ended.set_value(end); }});
  ASSERT_TRUE(std::holds_alternative<AllPiecesCame>(ended.get_future().get().outcome));
  EXPECT_GT(sent, 80u);
  for (const std::int64_t samples : DecodedSamples(folder_ / "chapter.mp3", kSpeechRate)) {
    EXPECT_NEAR(samples, frameParts, kFrameSamples);
  }
}

// Subtitles timed from the join's frame counts do not drift: after 199
// pieces of lame's replies, of several lengths and both kinds of bitrate in
// turn, the 200th piece's first cue starts where the decoders find the audio
// of the 199 before it ending, within one frame.
TEST_F(Mp3JoinDecoderTest, SubtitlesKeepToTheAudioAfter200Pieces) {
  const std::vector<std::string> replies{Reply("a", 12000, 440), Reply("b", 30000, 550, {kSpeechRate, true}),
                                         Reply("c", 21000, 330), Reply("d", 6000, 660, {kSpeechRate, true}),
                                         Reply("e", 9100, 500)};
  constexpr std::size_t kPieces = 200;
  Mp3Join counting;
  int rate = 0;
  std::vector<TimedPiece> pieces;
  std::vector<std::string> before;  // the replies of the pieces before the last
  for (std::size_t i = 0; i < kPieces; ++i) {
    const std::string& reply = replies[i % replies.size()];
    const auto joined = std::get<JoinedPiece>(counting.Append(reply));
    rate = joined.sampleRate;
    const std::string number = std::to_string(i + 1);
    pieces.push_back({u"第" + std::u16string(number.begin(), number.end()) + u"段。Piece two.",
                      std::uint64_t{joined.frames} * joined.samplesPerFrame});
    if (i + 1 < kPieces) before.push_back(reply);
  }
  const std::vector<Cue> cues = CuesOf(pieces, rate);
  ASSERT_EQ(cues.size(), 2 * kPieces);
  const Cue& lastPiecesFirst = cues[2 * (kPieces - 1)];
  ASSERT_TRUE(lastPiecesFirst.text.starts_with(u"第200段"));

  const fs::path joined = folder_ / "joined.mp3";
  Mp3Join join;
  WriteFile(joined, Stream(join, before));
  for (const std::int64_t samples : DecodedSamples(joined, kSpeechRate)) {
    EXPECT_NEAR(lastPiecesFirst.start.count(), samples * 1000 / kSpeechRate, kFrameSamples * 1000 / kSpeechRate);
  }
}

}  // namespace
}  // namespace quillora
