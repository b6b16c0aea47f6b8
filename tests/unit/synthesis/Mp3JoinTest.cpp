#include "synthesis/Mp3Join.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

// The parts the replies hand back, in order: the stream after its header
// frame's slot.
std::string Joined(const std::vector<std::string>& replies) {
  Mp3Join join;
  std::string parts;
  for (const std::string& reply : replies) {
    const JoinStep step = join.Append(reply);
    if (const auto* piece = std::get_if<JoinedPiece>(&step)) {
      EXPECT_GT(piece->frames, 0u);
      parts += piece->audio;
    } else {
      ADD_FAILURE() << "a reply does not join: " << static_cast<int>(std::get<JoinFault>(step));
    }
  }
  EXPECT_EQ(join.HeaderFrame().size(), join.HeaderSlotLength());
  return parts;
}

const FrameKind& kStereo = kMpeg1Layer3Stereo;
const std::string kA = Frame(kStereo, 'a');
const std::string kB = Frame(kStereo, 'b', true);
const std::string kC = Frame(kMpeg2Layer3Mono, 'c');
const std::string kXing = FrameWith(kStereo, "Xing", kStereo.sideInfoEnd);
const std::string kInfo = FrameWith(kMpeg2Layer3Mono, "Info", kMpeg2Layer3Mono.sideInfoEnd);
const std::string kStereoInfo = FrameWith(kStereo, "Info", kStereo.sideInfoEnd);
const std::string kVbri = FrameWith(kStereo, "VBRI", 36);
const std::string kCutA = kA.substr(0, kA.size() - 1);
const std::string kA64 = Frame(kMpeg1Layer3Stereo64, 'e');
const std::string kC32 = Frame(kMpeg2Layer3Mono32, 'g');
const std::string kJson = R"({"err_no":513,"err_msg":"Invalid text length"})";

// kA in dual channel mode: two channels, as joint stereo has.
std::string DualChannel(std::string frame) {
  frame[3] = static_cast<char>(0x84);
  return frame;
}

// An APEv2 tag whose footer counts more bytes than the reply has.
std::string ApeTagPastTheStart() {
  std::string tag = ApeTag("title");
  tag[tag.size() - 32 + 13] = '\x40';  // the size's second byte: 16 KiB more
  return tag;
}

// Bitrate index 0: the free format, whose frames have no length in the header.
const std::string kFreeFormat = std::string("\xFF\xFB\x00\x44", 4) + std::string(400, 'f');

struct JoinCase {
  const char* what;
  std::vector<std::string> replies;
  std::string joined;
};

void PrintTo(const JoinCase& c, std::ostream* out) { *out << c.what; }

class JoinCases : public testing::TestWithParam<JoinCase> {};

TEST_P(JoinCases, KeepsTheAudioFramesInOrder) { EXPECT_EQ(Joined(GetParam().replies), GetParam().joined); }

INSTANTIATE_TEST_SUITE_P(
    Replies, JoinCases,
    testing::Values(
        JoinCase{"framesKept", {kA + kB + kA}, kA + kB + kA},
        JoinCase{"id3v2Dropped", {Id3v2Tag(20) + kA + kB}, kA + kB},
        JoinCase{"id3v2FooterCounted", {Id3v2Tag(20, true) + kA + kB}, kA + kB},
        JoinCase{"emptyId3v2Dropped", {Id3v2Tag(0) + kA}, kA},
        JoinCase{"id3v2TagsInARowDropped", {Id3v2Tag(3) + Id3v2Tag(200, true) + kA}, kA},
        JoinCase{"id3v1Dropped", {kA + kB + Id3v1Tag()}, kA + kB},
        JoinCase{"apeDropped", {kA + kB + ApeTag("title")}, kA + kB},
        JoinCase{"apeHeaderCounted", {kA + ApeTag("title", true)}, kA},
        JoinCase{
            "apeBeforeId3v1Dropped", {kA + ApeTag("title", true) + Id3v1Tag(), kB + ApeTag("") + Id3v1Tag()}, kA + kB},
        // Its size runs past the reply: what it counts may be audio.
        JoinCase{"apePastTheStartKept", {kA + ApeTagPastTheStart()}, kA + ApeTagPastTheStart()},
        JoinCase{"id3v2PastTheEndKept", {Id3v2Tag(2000).substr(0, 30) + kA}, Id3v2Tag(2000).substr(0, 30) + kA},
        JoinCase{"id3v2SizeNotSynchsafeKept",
                 {std::string("ID3\x04\0\0\0\0\x01\x80", 10) + kA},
                 std::string("ID3\x04\0\0\0\0\x01\x80", 10) + kA},
        JoinCase{"xingDropped", {kXing + kA + kB}, kA + kB},
        JoinCase{"infoMpeg2MonoDropped", {kInfo + kC + kC}, kC + kC}, JoinCase{"vbriDropped", {kVbri + kA}, kA},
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
        // Each reply is read by its own frames, whatever came before it.
        JoinCase{"headerFrameOfAnotherFormDropped",
                 {kA, FrameWith(kMpeg1Layer3Mono, "Xing", kMpeg1Layer3Mono.sideInfoEnd) + kA},
                 kA + kA},
        JoinCase{"xingInLayer2Kept",
                 {FrameWith(kMpeg1Layer2, "Xing", 36) + Frame(kMpeg1Layer2)},
                 FrameWith(kMpeg1Layer2, "Xing", 36) + Frame(kMpeg1Layer2)},
        JoinCase{"lameLayout", {Id3v2Tag(86) + kXing + kA + kB + kA + Id3v1Tag()}, kA + kB + kA},
        JoinCase{"cutLastFrameDropped", {kA + kB + kCutA}, kA + kB},
        JoinCase{"cutLastFrameBeforeId3v1Dropped", {kA + kCutA + Id3v1Tag()}, kA},
        // The tags would make the cut frame whole, but for their last bytes.
        JoinCase{"cutLastFrameBeforeApeDropped", {kA + kCutA + ApeTag("title")}, kA},
        JoinCase{"cutLastFrameBeforeApeAndId3v1Dropped", {kA + kCutA + ApeTag("title") + Id3v1Tag()}, kA},
        // The second cut header starts a frame of the same stream: the first
        // one may be a damaged header over whole frames.
        JoinCase{"cutFrameOverAnotherHeaderKept",
                 {kA + kA.substr(0, 100) + kA.substr(0, 100)},
                 kA + kA.substr(0, 100) + kA.substr(0, 100)},
        JoinCase{"garbageBeforeFramesKept", {"garbage" + kA + kB}, "garbage" + kA + kB},
        JoinCase{"garbageBeforeTheHeaderFrame", {"garbage" + kXing + kA + kB}, "garbage" + kA + kB},
        JoinCase{"garbageBetweenFramesKept",
                 {kA + std::string("\xFF\xFB\x90", 3) + kB + kA},
                 kA + std::string("\xFF\xFB\x90", 3) + kB + kA},
        JoinCase{"garbageAfterFramesKept", {kA + kB + "garbage"}, kA + kB + "garbage"},
        JoinCase{"freeFormatKept", {kA + kFreeFormat + kFreeFormat}, kA + kFreeFormat + kFreeFormat},
        JoinCase{"variableBitrate", {Id3v2Tag(5) + kXing + kA, kA64 + Id3v1Tag()}, kA + kA64},
        JoinCase{
            "layer2", {Frame(kMpeg1Layer2) + Frame(kMpeg1Layer2At80)}, Frame(kMpeg1Layer2) + Frame(kMpeg1Layer2At80)},
        // The number of channels counts, not how they are coded.
        JoinCase{"otherStereoModeJoins", {kA, DualChannel(kA)}, kA + DualChannel(kA)},
        JoinCase{"threeReplies",
                 {Id3v2Tag(30) + kXing + kA + kA + Id3v1Tag(), Id3v2Tag(9, true) + kVbri + kB,
                  kA64 + kStereoInfo + ApeTag("title") + kA},
                 kA + kA + kB + kA64 + kStereoInfo + ApeTag("title") + kA}),
    [](const testing::TestParamInfo<JoinCase>& info) { return std::string(info.param.what); });

struct FaultCase {
  const char* what;
  std::vector<std::string> replies;  // the last one does not join
  JoinFault fault;
};

void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.what; }

class FaultCases : public testing::TestWithParam<FaultCase> {};

// The join is as it was before the reply that does not join.
TEST_P(FaultCases, RefusesTheReplyAndKeepsTheJoinAsItWas) {
  const std::vector<std::string>& replies = GetParam().replies;
  Mp3Join join;
  for (std::size_t i = 0; i + 1 < replies.size(); ++i) {
    ASSERT_TRUE(std::holds_alternative<JoinedPiece>(join.Append(replies[i])));
  }
  const std::string header = join.HeaderFrame();
  const JoinStep step = join.Append(replies.back());
  ASSERT_TRUE(std::holds_alternative<JoinFault>(step));
  EXPECT_EQ(std::get<JoinFault>(step), GetParam().fault);
  EXPECT_EQ(join.HeaderFrame(), header);
  const std::string next = replies.size() > 1 ? replies.front() : kA;
  EXPECT_TRUE(std::holds_alternative<JoinedPiece>(join.Append(next)));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FaultCases,
    testing::Values(FaultCase{"emptyReply", {""}, JoinFault::NoAudio},
                    FaultCase{"emptyLaterReply", {kA, ""}, JoinFault::NoAudio},
                    FaultCase{"tagsOnly", {kA, Id3v2Tag(40) + ApeTag("title", true) + Id3v1Tag()}, JoinFault::NoAudio},
                    FaultCase{"headerFrameAlone", {kA, kXing}, JoinFault::NoAudio},
                    FaultCase{"notAudio", {kA, kJson}, JoinFault::NoAudio},
                    FaultCase{"cutFrameAlone", {kA, Id3v2Tag(9) + kCutA}, JoinFault::NoAudio},
                    FaultCase{"freeFormatAlone", {kFreeFormat + kFreeFormat}, JoinFault::NoAudio},
                    FaultCase{"monoAfterStereo", {kA, Frame(kMpeg1Layer3Mono)}, JoinFault::FormDiffers},
                    FaultCase{"otherSampleRate", {kC, Frame(kMpeg2Layer3Mono8)}, JoinFault::FormDiffers},
                    FaultCase{"otherVersion", {kC, Frame(kMpeg25Layer3Mono)}, JoinFault::FormDiffers},
                    FaultCase{"otherLayer", {Frame(kMpeg1Layer2), Frame(kMpeg1Layer1)}, JoinFault::FormDiffers},
                    FaultCase{
                        "otherFormWithinTheFirstReply", {kA + kA64 + Frame(kMpeg1Layer3Mono)}, JoinFault::FormDiffers},
                    FaultCase{"otherFormAfterFrames", {kA, kA64 + Frame(kMpeg2Layer3Stereo)}, JoinFault::FormDiffers}),
    [](const testing::TestParamInfo<FaultCase>& info) { return std::string(info.param.what); });

// What fills the slot ahead of the parts: no CRC, the first frame's stream and
// channel mode, its bitrate or the lowest above it whose frame holds the
// header; "Xing" or "Info" after the side information, flags for the frame
// count, the byte count and the table, then the table.
std::string CountingFrame(std::string_view header, std::size_t sideInfoEnd, std::size_t length, std::string_view marker,
                          char frames, std::string_view bytes, std::string_view table) {
  std::string frame(header);
  frame.resize(sideInfoEnd, '\0');
  frame += marker;
  frame += std::string("\0\0\0\x07\0\0\0", 7) + frames;
  frame += bytes;
  frame += table;
  frame.resize(length, '\0');
  return frame;
}

struct HeaderCase {
  const char* what;
  std::vector<std::string> replies;
  std::string header;
};

void PrintTo(const HeaderCase& c, std::ostream* out) { *out << c.what; }

class HeaderCases : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderCases, FillTheSlotAheadOfTheParts) {
  Mp3Join join;
  for (const std::string& reply : GetParam().replies) {
    ASSERT_TRUE(std::holds_alternative<JoinedPiece>(join.Append(reply)));
  }
  EXPECT_EQ(join.HeaderSlotLength(), GetParam().header.size());
  EXPECT_EQ(join.HeaderFrame(), GetParam().header);
}

// Worked out by hand. The stream of kA: MPEG-1 joint stereo at 44.1 kHz, 128
// kbit/s, whose 417 bytes hold 36 + 116.
const std::string kSlotOfA = std::string("\xFF\xFB\x90\x40", 4);

INSTANTIATE_TEST_SUITE_P(
    Replies, HeaderCases,
    testing::Values(
        // 417 + 417 + 208 = 1042 bytes; half the table at kA, 417 * 256 /
        // 1042 = 102, half at kA64, 834 * 256 / 1042 = 204.
        HeaderCase{"variableBitrateCounted",
                   {Id3v2Tag(5) + kXing + kA, kA64 + Id3v1Tag()},
                   CountingFrame(kSlotOfA, 36, 417, "Xing", 2, std::string("\0\0\x04\x12", 4),
                                 std::string(50, '\x66') + std::string(50, '\xCC'))},
        // MPEG-2 mono at 16 kHz: 16 and 24 kbit/s give 72 and 108 bytes, less
        // than 13 + 116; 32 kbit/s 144. 144 + 72 + 144 + 72 = 432 bytes; the
        // first 34 hundredths at kC, 144 * 256 / 432 = 85, the next 33 at
        // kC32, 216 * 256 / 432 = 128, the last 33 at the second kC, 360 *
        // 256 / 432 = 213.
        HeaderCase{"variableBitrateMpeg2Counted",
                   {kInfo + kC, kC32, kC},
                   CountingFrame(std::string("\xFF\xF3\x48\xC0", 4), 13, 144, "Xing", 3, std::string("\0\0\x01\xB0", 4),
                                 std::string(34, '\x55') + std::string(33, '\x80') + std::string(33, '\xD5'))},
        // One bitrate, so the header frame's too: 417 + 417 + 418 + 417 = 1669
        // bytes; 34 hundredths at 417 * 256 / 1669 = 63, 33 at 834 * 256 /
        // 1669 = 127, 33 at 1252 * 256 / 1669 = 192.
        HeaderCase{"constantBitrateCounted",
                   {kA, kB + kA},
                   CountingFrame(kSlotOfA, 36, 417, "Info", 3, std::string("\0\0\x06\x85", 4),
                                 std::string(34, '\x3F') + std::string(33, '\x7F') + std::string(33, '\xC0'))},
        // 144 + 72 + 72 = 288 bytes; 144 * 256 / 288 = 128, 216 * 256 / 288 = 192.
        HeaderCase{"constantBitrateTooLowForTheHeader",
                   {kC, kC},
                   CountingFrame(std::string("\xFF\xF3\x48\xC0", 4), 13, 144, "Info", 2, std::string("\0\0\x01\x20", 4),
                                 std::string(50, '\x80') + std::string(50, '\xC0'))},
        // The CRC of the first frame is not the header frame's. 417 * 3 =
        // 1251 bytes; 417 * 256 / 1251 = 85, 834 * 256 / 1251 = 170.
        HeaderCase{"crcNotCopied",
                   {Frame(kMpeg1Layer3StereoCrc), kA},
                   CountingFrame(kSlotOfA, 36, 417, "Info", 2, std::string("\0\0\x04\xE3", 4),
                                 std::string(50, '\x55') + std::string(50, '\xAA'))},
        // No count to trust: a frame of silence of the stream's form.
        HeaderCase{"garbageNotCounted", {kA + "garbage" + kA64}, kSlotOfA + std::string(413, '\0')},
        HeaderCase{"garbageInALaterReplyNotCounted", {kA, kA + "garbage"}, kSlotOfA + std::string(413, '\0')},
        // A layer that has no header frames.
        HeaderCase{"layer2HasNone", {Frame(kMpeg1Layer2) + Frame(kMpeg1Layer2At80)}, ""},
        HeaderCase{"nothingJoinedHasNone", {}, ""}),
    [](const testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.what); });

// Known from the first reply, so that a writer can reserve it before the
// first part; it stays as long whatever follows.
TEST(Mp3Join, TheSlotIsKnownFromTheFirstReplyOn) {
  Mp3Join join;
  EXPECT_EQ(join.HeaderSlotLength(), 0u);
  EXPECT_TRUE(std::holds_alternative<JoinFault>(join.Append("")));
  EXPECT_EQ(join.HeaderSlotLength(), 0u);
  ASSERT_TRUE(std::holds_alternative<JoinedPiece>(join.Append(kC)));
  EXPECT_EQ(join.HeaderSlotLength(), 144u);
  for (const std::string& reply : {kC32, kC + "garbage", Frame(kMpeg2Layer3Mono32, 'h', true)}) {
    ASSERT_TRUE(std::holds_alternative<JoinedPiece>(join.Append(reply)));
    EXPECT_EQ(join.HeaderSlotLength(), 144u);
    EXPECT_EQ(join.HeaderFrame().size(), 144u);
  }
}

struct LengthCase {
  const char* what;
  std::string reply;
  std::size_t frames;
  std::size_t samplesPerFrame;
  int sampleRate;
};

void PrintTo(const LengthCase& c, std::ostream* out) { *out << c.what; }

class LengthCases : public testing::TestWithParam<LengthCase> {};

// What each piece lasts, for the times at which the pieces begin.
TEST_P(LengthCases, EachPieceCountsItsAudioFrames) {
  Mp3Join join;
  const JoinStep step = join.Append(GetParam().reply);
  ASSERT_TRUE(std::holds_alternative<JoinedPiece>(step));
  const JoinedPiece& piece = std::get<JoinedPiece>(step);
  EXPECT_EQ(piece.frames, GetParam().frames);
  EXPECT_EQ(piece.samplesPerFrame, GetParam().samplesPerFrame);
  EXPECT_EQ(piece.sampleRate, GetParam().sampleRate);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, LengthCases,
    testing::Values(LengthCase{"mpeg1Layer3", Id3v2Tag(9) + kXing + kA + kB + kCutA + Id3v1Tag(), 2, 1152, 44100},
                    LengthCase{"mpeg2Layer3", kInfo + kC + kC32 + "garbage" + kC, 3, 576, 16000},
                    LengthCase{"mpeg2Layer3At24kHz", Frame(kMpeg2Layer3Mono8), 1, 576, 24000},
                    LengthCase{"mpeg25Layer3", Frame(kMpeg25Layer3Mono), 1, 576, 8000},
                    LengthCase{"mpeg1Layer2", Frame(kMpeg1Layer2) + Frame(kMpeg1Layer2At80), 2, 1152, 48000},
                    LengthCase{"mpeg2Layer2", Frame(kMpeg2Layer2), 1, 1152, 24000},
                    LengthCase{"mpeg1Layer1", Frame(kMpeg1Layer1), 1, 384, 32000},
                    LengthCase{"mpeg2Layer1", Frame(kMpeg2Layer1), 1, 384, 22050}),
    [](const testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.what); });

// The table of a long stream, of frames of two lengths in no regular order,
// kept at a stride: each entry lies at or before where its hundredth of the
// frames begins, by less than a hundredth of the frames.
TEST(Mp3Join, TheTableOfALongStreamIsWithinAHundredthOfTheFrames) {
  constexpr std::size_t kFrames = 100003;
  constexpr std::size_t kReplies = 7;
  std::vector<std::uint64_t> offsets;  // of every frame, in the parts
  std::vector<std::string> replies(kReplies);
  std::uint64_t bytes = 0;
  std::uint32_t pattern = 1;
  for (std::size_t frame = 0; frame < kFrames; ++frame) {
    pattern = pattern * 1103515245 + 12345;
    const std::string& kind = pattern >> 30 == 0 ? kA64 : kA;
    replies[frame * kReplies / kFrames] += kind;
    offsets.push_back(bytes);
    bytes += kind.size();
  }
  Mp3Join join;
  for (const std::string& reply : replies) ASSERT_TRUE(std::holds_alternative<JoinedPiece>(join.Append(reply)));
  const std::string header = join.HeaderFrame();
  ASSERT_EQ(header.substr(36, 4), "Xing");
  const auto field = [&header](std::size_t at) {
    return std::uint64_t{static_cast<unsigned char>(header[at])} << 24 |
           static_cast<unsigned char>(header[at + 1]) << 16 | static_cast<unsigned char>(header[at + 2]) << 8 |
           static_cast<unsigned char>(header[at + 3]);
  };
  const std::uint64_t total = header.size() + bytes;
  EXPECT_EQ(field(44), kFrames);
  EXPECT_EQ(field(48), total);
  const auto entry = [&](std::size_t frame) { return (header.size() + offsets[frame]) * 256 / total; };
  for (std::size_t percent = 0; percent < 100; ++percent) {
    const std::size_t frame = percent * kFrames / 100;
    const std::size_t earliest = frame - std::min(frame, kFrames / 100);
    const auto at = static_cast<unsigned char>(header[52 + percent]);
    EXPECT_LE(at, entry(frame)) << percent;
    EXPECT_GE(at, entry(earliest)) << percent;
  }
}

// Every kind of frame, so that each length of the tables counts: a wrong one
// walks into the middle of a frame.
class FrameKinds : public testing::TestWithParam<const FrameKind*> {};

TEST_P(FrameKinds, ACutLastFrameIsDropped) {
  const FrameKind& kind = *GetParam();
  const std::string whole = Frame(kind, 'a') + Frame(kind, 'b', true) + Frame(kind, 'c');
  const std::string cut = Frame(kind, 'd', true).substr(0, kind.length);
  EXPECT_EQ(Joined({whole + cut}), whole);
  EXPECT_EQ(Joined({whole + cut + Id3v1Tag()}), whole);
  EXPECT_EQ(Joined({whole + cut + ApeTag("title") + Id3v1Tag()}), whole);
}

// "TAG" 128 bytes, or an APEv2 footer 32 bytes, before the end of the frames
// is no tag.
TEST_P(FrameKinds, TagLettersInAFrameAreAudio) {
  const FrameKind& kind = *GetParam();
  const std::string frames = Frame(kind, 'a') + Frame(kind, 'b', true) + Frame(kind, 'c') + Frame(kind, 'd');
  std::string id3v1 = frames;
  id3v1.replace(frames.size() - 128, 3, "TAG");
  std::string ape = frames;
  const std::string footer = ApeTag("");
  ape.replace(frames.size() - 32, 32, footer.substr(footer.size() - 32));
  for (const std::string& audio : {id3v1, ape}) {
    EXPECT_EQ(Joined({audio}), audio);
    EXPECT_EQ(Joined({audio + Id3v1Tag()}), audio);
    EXPECT_EQ(Joined({audio + ApeTag("title", true)}), audio);
  }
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

}  // namespace
}  // namespace quillora
