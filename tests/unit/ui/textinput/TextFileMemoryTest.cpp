// What loading a text file holds in memory at its peak, measured by counting
// every allocation of this test program.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/TextDecoding.h"
#include "platform/error/UserFacingError.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/memory/AllocationMeter.h"
#include "ui/textinput/MemoCapacity.h"
#include "ui/textinput/TextFileLoading.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The most that loading held at once beyond what was held before it.
template <class Action>
std::size_t PeakDuring(Action action) {
  const AllocationMeter meter;
  action();
  return meter.PeakGrowth();
}

struct FileForm {
  const char* name;
  std::string mark;
  std::string unit;  // repeated to make up the file
};

void PrintTo(const FileForm& form, std::ostream* out) { *out << form.name; }

class LoadingMemoryTest : public ScratchFolderTest, public testing::WithParamInterface<FileForm> {};

// Each byte of the file becomes at most one unit of text (two bytes), and each
// unit at most two once the breaks are CR LF: six bytes per byte at the peak,
// the file's own bytes no longer held by then.
TEST_P(LoadingMemoryTest, HoldsAtMostSixBytesPerByteOfTheFile) {
  const fs::path path = folder_ / "text.txt";
  std::string bytes = GetParam().mark;
  while (bytes.size() < (std::size_t{1} << 20)) bytes += GetParam().unit;
  WriteFile(path, bytes);
  const std::size_t fileSize = bytes.size();
  bytes = std::string();

  std::u16string text;
  const std::size_t peak = PeakDuring([&] { text = LoadTextFile(path); });
  EXPECT_FALSE(text.empty());
  EXPECT_LE(peak, 6 * fileSize + 65536) << "for a file of " << fileSize << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Forms, LoadingMemoryTest,
                         testing::Values(FileForm{"AsciiLoneLineFeeds", "", "a\n"}, FileForm{"OnlyLineFeeds", "", "\n"},
                                         FileForm{"Utf8MarkChinese", "\xEF\xBB\xBF", "\xE4\xBD\xA0\n"},
                                         // Not valid UTF-8, so read as GB18030 after the attempt.
                                         FileForm{"Gb18030LoneCarriageReturns", "", "\xC4\xE3\r"},
                                         FileForm{"Gb18030InvalidBytes", "", "\xFF\r"},
                                         FileForm{"Utf16LittleEndianLineFeeds", "\xFF\xFE", "\x0A\x00"s},
                                         FileForm{"Utf16BigEndianText", "\xFE\xFF", "\x4F\x60"}),
                         [](const testing::TestParamInfo<FileForm>& info) { return std::string(info.param.name); });

class TooLargeFile : public ScratchFolderTest {};

TEST_F(TooLargeFile, IsRefusedWithoutBeingRead) {
  // Sparse: that large without taking the disk space.
  const fs::path path = folder_ / "large.txt";
  WriteFile(path, "");
  fs::resize_file(path, 4 * kMemoCapacity + 4);
  std::u16string message;
  const std::size_t peak = PeakDuring([&] {
    try {
      LoadTextFile(path);
    } catch (const UserFacingError& error) {
      message = error.message();
    }
  });
  EXPECT_EQ(message, kMemoCapacityMessage);
  EXPECT_LT(peak, std::size_t{65536});
}

}  // namespace
}  // namespace quillora
