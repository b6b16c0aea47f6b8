/*
 * Tests ReadUpToLimit with a fake chunk reader over a string of `content` bytes and a fake size
 * query, checking either the whole content returned or the FileTooLarge failure it names, and how
 * many chunks were read before it stopped.
 */
#include "platform/files/ReadUpToLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include "platform/files/FileIo.h"

namespace quillora {
namespace {

// A file read in chunks of at most kChunk bytes, `content` in all, that said
// `sizeWhenOpened` when opened and says `sizeLater` once it is read.
struct ReadCase {
  const char* label;
  std::uintmax_t sizeWhenOpened;
  std::size_t content;
  std::uintmax_t sizeLater;
  std::uintmax_t limit;
  std::optional<std::uintmax_t> tooLarge;  // the size the failure names, if it fails
  std::size_t chunksRead;
};

// Lets gtest name a failing case by its label instead of dumping the struct's bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.label; }

constexpr std::size_t kChunk = 1000;

class ReadUpToLimitCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadUpToLimitCases, StopsAtTheFirstChunkPastTheLimitAndNamesTheLargerSize) {
  const ReadCase& c = GetParam();
  const std::string content(c.content, 'x');
  std::size_t offset = 0;
  std::size_t chunks = 0;
  const auto readChunk = [&](char* buffer, std::size_t capacity) {
    // Each read is capped by the caller's buffer, by kChunk and by what is left, so 2500 bytes
    // come as 1000, 1000, 500 and then 0.
    const std::size_t count = std::min({capacity, kChunk, content.size() - offset});
    std::memcpy(buffer, content.data() + offset, count);
    offset += count;
    // The final zero-byte read at the end of content is not counted, so wholeWithinTheLimit
    // expects 3.
    if (count != 0) ++chunks;
    return count;
  };
  // Gives sizeLater whenever asked; 0 models a file whose size says nothing.
  const auto sizeNow = [&] { return c.sizeLater; };
  const std::filesystem::path path = "/folder/Config.ini";
  try {
    EXPECT_EQ(ReadUpToLimit(path, c.sizeWhenOpened, c.limit, readChunk, sizeNow), content);
    EXPECT_FALSE(c.tooLarge);
  } catch (const FileTooLarge& error) {
    ASSERT_TRUE(c.tooLarge) << error.what();
    EXPECT_EQ(error.message(), FileTooLarge(path, *c.tooLarge).message());
  }
  EXPECT_EQ(chunks, c.chunksRead);
}

// In grownPastTheLimitWhileRead three chunks make 3000, past 2500, and the failure names 9000, the
// larger; with sizeLater 0 it names 3000.
INSTANTIATE_TEST_SUITE_P(Reads, ReadUpToLimitCases,
                         ::testing::Values(ReadCase{"wholeWithinTheLimit", 2500, 2500, 2500, 2500, std::nullopt, 3},
                                           ReadCase{"tooLargeWhenOpened", 2501, 2501, 2501, 2500, 2501, 0},
                                           ReadCase{"grownPastTheLimitWhileRead", 1500, 4000, 9000, 2500, 9000, 3},
                                           ReadCase{"grownWithItsSizeUntold", 1500, 4000, 0, 2500, 3000, 3},
                                           ReadCase{"grownButStillWithinTheLimit", 1500, 2500, 2500, 2500, std::nullopt,
                                                    3}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quillora
