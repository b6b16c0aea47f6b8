// What a join holds at its peak, measured by counting every allocation of
// this test program: the part it hands back, and bookkeeping that does not
// grow with the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "synthesis/Mp3Join.h"
#include "tests/support/memory/AllocationMeter.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

constexpr std::size_t kAudioBytes = std::size_t{16} << 20;

struct MemoryCase {
  const char* name;
  const FrameKind* kind;
  std::size_t replies;
};

void PrintTo(const MemoryCase& c, std::ostream* out) { *out << c.name; }

class Mp3JoinMemory : public testing::TestWithParam<MemoryCase> {};

// The replies as lame lays them out, kAudioBytes of frames among them; the
// parts go where a writer would put them, room made for them beforehand.
TEST_P(Mp3JoinMemory, HoldsLittleMoreThanThePartItHandsBack) {
  const FrameKind& kind = *GetParam().kind;
  const std::size_t replies = GetParam().replies;
  std::string frames;
  while (frames.size() < kAudioBytes / replies) frames += Frame(kind, 'a');
  const std::string reply = Id3v2Tag(100) + FrameWith(kind, "Xing", kind.sideInfoEnd) + frames + Id3v1Tag();
  std::string stream;
  stream.reserve(replies * frames.size());

  std::string header;
  const AllocationMeter meter;
  {
    Mp3Join join;
    for (std::size_t i = 0; i < replies; ++i) {
      JoinStep step = join.Append(reply);
      ASSERT_TRUE(std::holds_alternative<JoinedPiece>(step));
      stream += std::get<JoinedPiece>(step).audio;
    }
    header = join.HeaderFrame();
  }
  const std::size_t peak = meter.PeakGrowth();
  EXPECT_EQ(stream.size(), replies * frames.size());
  EXPECT_FALSE(header.empty());
  EXPECT_LE(peak, frames.size() * 6 / 5) << "for parts of " << frames.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Frames, Mp3JoinMemory,
                         testing::Values(MemoryCase{"SmallestFramesInOneReply", &kMpeg2Layer3Mono8, 1},
                                         MemoryCase{"SmallestFramesInManyReplies", &kMpeg2Layer3Mono8, 88},
                                         MemoryCase{"LargeFramesInOneReply", &kMpeg1Layer3Stereo320, 1},
                                         MemoryCase{"LargeFramesInManyReplies", &kMpeg1Layer3Stereo320, 88}),
                         [](const testing::TestParamInfo<MemoryCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
