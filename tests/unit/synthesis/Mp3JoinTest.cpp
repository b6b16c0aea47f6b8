#include "synthesis/Mp3Join.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/Mp3Frames.h"

namespace quillora {
namespace {

std::string Joined(const std::vector<std::string>& replies) {
  Mp3Join join;
  for (const std::string& reply : replies) join.Append(reply);
  const std::size_t size = join.size();
  std::string joined = join.Take();
  EXPECT_EQ(size, joined.size());
  EXPECT_EQ(join.size(), 0u);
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
  EXPECT_EQ(join.size(), kA.size());
  join.Append(Id3v2Tag(5) + kB);
  EXPECT_EQ(join.size(), kA.size() + kB.size());
  EXPECT_EQ(join.Take(), kA + kB);
  join.Append(kInfo + kC);
  EXPECT_EQ(join.Take(), kC);
}

}  // namespace
}  // namespace quillora
