// What reading and writing the largest Config.ini that is read hold in memory
// at their peak, measured by counting every allocation of this test program.
#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/TextDecoding.h"
#include "platform/profile/ProfileFile.h"
#include "tests/unit/platform/profile/ProfileFileTest.h"
#include "tests/support/memory/AllocationMeter.h"

namespace quillora {
namespace {

using namespace std::string_literals;

struct FileForm {
  const char* name;
  std::string mark;
  std::string filler;   // repeated before the section to make up the file
  std::string section;  // "[参数]" and an AppID line, in the file's form
};

void PrintTo(const FileForm& form, std::ostream* out) { *out << form.name; }

const std::string kSection = "[\xE5\x8F\x82\xE6\x95\xB0]\r\nAppID=1000001\r\n";

class ProfileMemoryTest : public ProfileFileTest, public testing::WithParamInterface<FileForm> {
 protected:
  // A file just under the limit, so that a write may still add its line.
  void SetUp() override {
    ProfileFileTest::SetUp();
    const FileForm& form = GetParam();
    std::string bytes = form.mark;
    while (bytes.size() + form.filler.size() + form.section.size() + 64 <= kMaxProfileFileSize) bytes += form.filler;
    bytes += form.section;
    fileSize_ = bytes.size();
    WriteFile(file_, bytes);
  }

  template <class Action>
  std::size_t PeakDuring(Action action) {
    const AllocationMeter meter;
    action();
    return meter.PeakGrowth();
  }

  std::size_t fileSize_ = 0;
};

// The file's bytes and their text, two bytes a unit, and nothing for each of
// its lines, however many there are.
TEST_P(ProfileMemoryTest, ReadingHoldsTheBytesAndTheirTextAlone) {
  std::u16string appId;
  const std::size_t peak = PeakDuring([&] { appId = ReadProfileString(file_, u"参数", u"AppID"); });
  EXPECT_EQ(appId, u"1000001");
  EXPECT_LE(peak, 3 * fileSize_ + 65536) << "for a file of " << fileSize_ << " bytes";
}

// Besides what reading holds, the new bytes of the file and the pieces they
// are made of.
TEST_P(ProfileMemoryTest, WritingHoldsNothingForEachLine) {
  const std::size_t peak = PeakDuring([&] { WriteProfileString(file_, u"参数", u"SecretKey", u"s"); });
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"SecretKey"), u"s");
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"1000001");
  EXPECT_LE(peak, 6 * fileSize_ + 65536) << "for a file of " << fileSize_ << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Forms, ProfileMemoryTest,
                         testing::Values(FileForm{"LineFeeds", "", "\n", kSection},
                                         FileForm{"CrLfs", "", "\r\n", kSection},
                                         FileForm{"LoneCarriageReturns", "", "\r", kSection},
                                         FileForm{"Utf8MarkLineFeeds", "\xEF\xBB\xBF", "\n", kSection},
                                         // Not UTF-8, so each such line is read as GB18030.
                                         FileForm{"Gb18030Lines", "", "\xC4\xE3\r\n", kSection},
                                         FileForm{"Utf16LittleEndianLineFeeds", "\xFF\xFE", "\x0A\x00"s,
                                                  EncodeUtf16Le(u"[参数]\r\nAppID=1000001\r\n")}),
                         [](const testing::TestParamInfo<FileForm>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
