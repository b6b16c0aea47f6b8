#include "synthesis/Mp3Join.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

std::string Joined(const std::vector<std::string>& replies) {
  Mp3Join join;
  for (const std::string& reply : replies) join.Append(reply);
  const std::size_t size = join.Size();
  std::string joined = join.Take();
  EXPECT_LE(size, joined.size());  // Take may put a header frame ahead
  EXPECT_EQ(join.Size(), 0u);
  return joined;
}

struct JoinCase {
  const char* what;
  std::vector<std::string> replies;
  std::string joined;
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.what; }

class JoinCases : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinCases, KeepsTheAudioFramesInOrder) { EXPECT_EQ(Joined(GetParam().replies), GetParam().joined); }

const FrameKind& kStereo = kMpeg1Layer3Stereo;
const std::string kA = Frame(kStereo, 'a');
const std::string kB = Frame(kStereo, 'b', true);
const std::string kC = Frame(kMpeg2Layer3Mono, 'c');
const std::string kXing = FrameWith(kStereo, "Xing", kStereo.sideInfoEnd);
const std::string kInfo = FrameWith(kMpeg2Layer3Mono, "Info", kMpeg2Layer3Mono.sideInfoEnd);
const std::string kVbri = FrameWith(kStereo, "VBRI", 36);
const std::string kCutA = kA.substr(0, kA.size() - 1);
const std::string kA64 = Frame(kMpeg1Layer3Stereo64, 'e');
const std::string kC32 = Frame(kMpeg2Layer3Mono32, 'g');

// The Xing frame that a join whose bitrate varies begins with: no CRC, the
// stream and mode of its first frame, "Xing" after the side information,
// flags for the frame count, the byte count and the table, then the table.
std::string XingFrame(std::string_view header, std::size_t sideInfoEnd, std::size_t length, char frames,
                      std::string_view bytes, std::string_view table) {
  std::string frame(header);
  frame.resize(sideInfoEnd, '\0');
  frame += "Xing";
  frame += std::string("\0\0\0\x07\0\0\0", 7) + frames;
  frame += bytes;
  frame += table;
  frame.resize(length, '\0');
  return frame;
}

// Worked out by hand. kA then kA64: MPEG-1 stereo at 44.1 kHz, 48 kbit/s
// the lowest bitrate whose frame holds 36 + 120 bytes (144 * 48000 / 44100 =
// 156); 156 + 417 + 208 = 781 bytes; half the table at kA, 156 * 256 / 781 =
// 51, half at kA64, 573 * 256 / 781 = 187.
const std::string kXingForAThenA64 = XingFrame(std::string("\xFF\xFB\x30\x00", 4), 36, 156, 2,
                                               std::string("\0\0\x03\x0D", 4),
                                               std::string(50, '\x33') + std::string(50, '\xBB'));
// kC, kC32, kC: MPEG-2 mono at 16 kHz, 32 kbit/s (72 * 32000 / 16000 = 144
// bytes, 24 kbit/s gives 108 < 13 + 120); 144 + 72 + 144 + 72 = 432 bytes;
// the first 34 hundredths at kC, 144 * 256 / 432 = 85, the next 33 at kC32,
// 216 * 256 / 432 = 128, the last 33 at the second kC, 360 * 256 / 432 = 213.
const std::string kXingForCThenC32ThenC =
    XingFrame(std::string("\xFF\xF3\x48\xC0", 4), 13, 144, 3, std::string("\0\0\x01\xB0", 4),
              std::string(34, '\x55') + std::string(33, '\x80') + std::string(33, '\xD5'));

// Bitrate index 0: the free format, whose frames have no length in the header.
const std::string kFreeFormat = std::string("\xFF\xFB\x00\x44", 4) + std::string(400, 'f');

INSTANTIATE_TEST_SUITE_P(
    Replies, JoinCases,
    testing::Values(
        JoinCase{"framesKept", {kA + kB + kA}, kA + kB + kA},
        JoinCase{"emptyReplies", {"", kA, ""}, kA},
        JoinCase{"id3v2Dropped", {Id3v2Tag(20) + kA + kB}, kA + kB},
        JoinCase{"id3v2FooterCounted", {Id3v2Tag(20, true) + kA + kB}, kA + kB},
        JoinCase{"emptyId3v2Dropped", {Id3v2Tag(0) + kA}, kA},
        JoinCase{"id3v2TagsInARowDropped", {Id3v2Tag(3) + Id3v2Tag(200, true) + kA}, kA},
        JoinCase{"id3v1Dropped", {kA + kB + Id3v1Tag()}, kA + kB},
        JoinCase{"tagsOnly", {Id3v2Tag(40) + Id3v1Tag(), Id3v1Tag()}, ""},
        // Its size runs past the reply: what follows the header may be audio.
        JoinCase{"id3v2PastTheEndKept", {Id3v2Tag(2000).substr(0, 30) + kA}, Id3v2Tag(2000).substr(0, 30) + kA},
        JoinCase{"id3v2SizeNotSynchsafeKept",
                 {std::string("ID3\x04\0\0\0\0\x01\x80", 10) + kA},
                 std::string("ID3\x04\0\0\0\0\x01\x80", 10) + kA},
        JoinCase{"xingDropped", {kXing + kA + kB}, kA + kB},
        JoinCase{"infoMpeg2MonoDropped", {kInfo + kC + kC}, kC + kC},
        JoinCase{"vbriDropped", {kVbri + kA}, kA},
        JoinCase{"headerFrameAloneDropped", {kXing, kInfo}, ""},
        JoinCase{"xingAfterCrcDropped",
                 {FrameWith(kMpeg1Layer3StereoCrc, "Xing", kMpeg1Layer3StereoCrc.sideInfoEnd + 2) + kA},
                 kA},
        // Some decoders look past the CRC, others not.
        JoinCase{"xingOverCrcDropped",
                 {FrameWith(kMpeg1Layer3StereoCrc, "Info", kMpeg1Layer3StereoCrc.sideInfoEnd) + kA},
                 kA},
        // Where mono side information would end, in a stereo frame.
        JoinCase{"xingAtTheMonoPlaceKept",
                 {FrameWith(kStereo, "Xing", kMpeg1Layer3Mono.sideInfoEnd) + kA},
                 FrameWith(kStereo, "Xing", kMpeg1Layer3Mono.sideInfoEnd) + kA},
        // MPEG-1's mono place in an MPEG-2 mono frame.
        JoinCase{"xingAtTheMpeg1PlaceKept",
                 {FrameWith(kMpeg2Layer3Mono, "Xing", kMpeg1Layer3Mono.sideInfoEnd) + kC},
                 FrameWith(kMpeg2Layer3Mono, "Xing", kMpeg1Layer3Mono.sideInfoEnd) + kC},
        JoinCase{"xingBeyondTheFirstFrameKept", {kA + kXing + kB}, kA + kXing + kB},
        JoinCase{"xingInLayer2Kept",
                 {FrameWith(kMpeg1Layer2, "Xing", 36) + Frame(kMpeg1Layer2)},
                 FrameWith(kMpeg1Layer2, "Xing", 36) + Frame(kMpeg1Layer2)},
        JoinCase{"lameLayout", {Id3v2Tag(86) + kXing + kA + kB + kA + Id3v1Tag()}, kA + kB + kA},
        JoinCase{"cutLastFrameDropped", {kA + kB + kCutA}, kA + kB},
        JoinCase{"cutLastFrameBeforeId3v1Dropped", {kA + kCutA + Id3v1Tag()}, kA},
        // The second cut header starts a frame of the same stream: the first
        // one may be a damaged header over whole frames.
        JoinCase{"cutFrameOverAnotherHeaderKept",
                 {kA + kA.substr(0, 100) + kA.substr(0, 100)},
                 kA + kA.substr(0, 100) + kA.substr(0, 100)},
        JoinCase{"notAudioKept",
                 {R"({"err_no":513,"err_msg":"Invalid text length"})"},
                 R"({"err_no":513,"err_msg":"Invalid text length"})"},
        JoinCase{"garbageBeforeFramesKept", {"garbage" + kA + kB}, "garbage" + kA + kB},
        JoinCase{"garbageBeforeTheHeaderFrame", {"garbage" + kXing + kA + kB}, "garbage" + kA + kB},
        JoinCase{"garbageBetweenFramesKept",
                 {kA + std::string("\xFF\xFB\x90", 3) + kB + kA},
                 kA + std::string("\xFF\xFB\x90", 3) + kB + kA},
        JoinCase{"garbageAfterFramesKept", {kA + kB + "garbage"}, kA + kB + "garbage"},
        JoinCase{"freeFormatKept", {kFreeFormat + kFreeFormat}, kFreeFormat + kFreeFormat},
        JoinCase{"variableBitrateCounted", {Id3v2Tag(5) + kXing + kA, kA64 + Id3v1Tag()}, kXingForAThenA64 + kA + kA64},
        JoinCase{"variableBitrateMpeg2Counted", {kInfo + kC, kC32, kC}, kXingForCThenC32ThenC + kC + kC32 + kC},
        // No count to trust: another mode, bytes that are no frame, a layer
        // that has no header frames.
        JoinCase{"monoAndStereoNotCounted", {Frame(kMpeg1Layer3Mono), kA}, Frame(kMpeg1Layer3Mono) + kA},
        JoinCase{"garbageNotCounted", {kA + "garbage" + kA64}, kA + "garbage" + kA64},
        JoinCase{"layer2NotCounted",
                 {Frame(kMpeg1Layer2) + Frame(kMpeg1Layer2At80)},
                 Frame(kMpeg1Layer2) + Frame(kMpeg1Layer2At80)},
        JoinCase{"threeReplies",
                 {Id3v2Tag(30) + kXing + kA + kA + Id3v1Tag(), Id3v2Tag(9, true) + kVbri + kB, kC + kInfo + kC},
                 kA + kA + kB + kC + kInfo + kC}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.what); });

// Every kind of frame, so that each length of the tables counts: a wrong one
// walks into the middle of a frame.
class FrameKinds : public testing::TestWithParam<const FrameKind*> {};

TEST_P(FrameKinds, ACutLastFrameIsDropped) {
  const FrameKind& kind = *GetParam();
  const std::string whole = Frame(kind, 'a') + Frame(kind, 'b', true) + Frame(kind, 'c');
  const std::string cut = Frame(kind, 'd', true).substr(0, kind.length);
  EXPECT_EQ(Joined({whole + cut}), whole);
  EXPECT_EQ(Joined({whole + cut + Id3v1Tag()}), whole);
}

// "TAG" 128 bytes before the end of the frames is no ID3v1 tag.
TEST_P(FrameKinds, TagLettersInAFrameAreAudio) {
  const FrameKind& kind = *GetParam();
  std::string frames = Frame(kind, 'a') + Frame(kind, 'b', true) + Frame(kind, 'c') + Frame(kind, 'd');
  frames.replace(frames.size() - 128, 3, "TAG");
  EXPECT_EQ(Joined({frames}), frames);
  EXPECT_EQ(Joined({frames + Id3v1Tag()}), frames);
}

TEST_P(FrameKinds, OnlyLayer3HasHeaderFrames) {
  const FrameKind& kind = *GetParam();
  const bool layer3 = kind.sideInfoEnd != 0;
  const bool crc = (kind.header[1] & 1) == 0;
  const std::string frames = Frame(kind, 'a') + Frame(kind, 'b', true);
  for (const char* marker : {"Xing", "Info"}) {
    const std::string header = FrameWith(kind, marker, layer3 ? kind.sideInfoEnd + (crc ? 2 : 0) : 36);
    EXPECT_EQ(Joined({header + frames}), layer3 ? frames : header + frames) << marker;
  }
  const std::string vbri = FrameWith(kind, "VBRI", 36);
  EXPECT_EQ(Joined({vbri + frames}), layer3 ? frames : vbri + frames);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FrameKinds, testing::ValuesIn(kFrameKinds),
                         [](const testing::TestParamInfo<const FrameKind*>& info) {
                           return std::string(info.param->what);
                         });

TEST(Mp3Join, StartsAfreshAfterTake) {
  Mp3Join join;
  join.Append(kXing + kA);
  EXPECT_EQ(join.Size(), kA.size());
  join.Append(Id3v2Tag(5) + kB);
  EXPECT_EQ(join.Size(), kA.size() + kB.size());
  EXPECT_EQ(join.Take(), kA + kB);
  join.Append(kInfo + kC);
  EXPECT_EQ(join.Take(), kC);
  // The header frame is Take's alone.
  join.Append(kA);
  join.Append(kA64);
  EXPECT_EQ(join.Size(), kA.size() + kA64.size());
  EXPECT_EQ(join.Take(), kXingForAThenA64 + kA + kA64);
  join.Append(kA);
  EXPECT_EQ(join.Take(), kA);
}

}  // namespace
}  // namespace quillora
