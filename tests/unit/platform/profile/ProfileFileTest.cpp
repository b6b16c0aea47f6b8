/*
 * Exercises ReadProfileString and WriteProfileString on a real Config.ini in a scratch folder. A
 * byte-order mark, UTF-16LE or UTF-8, is kept when the file is rewritten. A missing file, or a
 * folder in the file's place, reads as empty. A file of up to 1 MiB is read and written, while a
 * larger one is neither. A failed write throws an error naming the path and leaves the folder
 * exactly as it was.
 */
#include "platform/profile/ProfileFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/unit/platform/profile/ProfileFileTest.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST_F(ProfileFileTest, Utf16LeFileStaysUtf16Le) {
  // "\xFF\xFE" is the UTF-16LE byte-order mark, and the rest is encoded two bytes per unit.
  WriteFile(file_, "\xFF\xFE" + EncodeUtf16Le(u"; 说明\r\n[参数]\r\nAppID=1\r\n"));
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"1");
  WriteProfileString(file_, u"参数", u"SecretKey", u"密");
  EXPECT_EQ(ReadWholeFile(file_), "\xFF\xFE" + EncodeUtf16Le(u"; 说明\r\n[参数]\r\nAppID=1\r\nSecretKey=密\r\n"));
}

TEST_F(ProfileFileTest, Utf8MarkIsSkippedOnReadingAndKeptOnWriting) {
  WriteFile(file_, "\xEF\xBB\xBF" + ToUtf8(u"[参数]\r\nAppID=1\r\n"));
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"1");
  WriteProfileString(file_, u"参数", u"AppID", u"2");
  EXPECT_EQ(ReadWholeFile(file_), "\xEF\xBB\xBF" + ToUtf8(u"[参数]\r\nAppID=2\r\n"));
}

TEST_F(ProfileFileTest, MissingOrUnreadableFileReadsEmpty) {
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"");
  // A folder at the file's path cannot be read as a file, and it still yields an empty value
  // rather than an error.
  fs::create_directory(file_);
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"");
}

// A real Config.ini is a few hundred bytes. Up to 1 MiB is read; a larger file
// reads as empty values and is never written, and a save names it and its size.
TEST_F(ProfileFileTest, FileLargerThanOneMebibyteIsNeitherReadNorWritten) {
  // kLimit is 1048576 bytes. The first file is filled with 'x' up to exactly that size, so it sits
  // on the limit and is still accepted.
  constexpr std::uintmax_t kLimit = 1 << 20;
  const std::string head = "[params]\r\nAppID=1\r\n;";
  WriteFile(file_, head + std::string(kLimit - head.size(), 'x'));
  EXPECT_EQ(ReadProfileString(file_, u"params", u"AppID"), u"1");
  // Replacing "1" with "2" keeps the size at exactly kLimit, so this write is allowed.
  WriteProfileString(file_, u"params", u"AppID", u"2");
  EXPECT_EQ(ReadProfileString(file_, u"params", u"AppID"), u"2");

  // Growing by one byte pads with a zero byte and gives 1048577 bytes, the number the error
  // message must quote.
  fs::resize_file(file_, kLimit + 1);
  const std::string before = ReadWholeFile(file_);
  EXPECT_EQ(ReadProfileString(file_, u"params", u"AppID"), u"");
  try {
    WriteProfileString(file_, u"params", u"AppID", u"3");
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(ToUtf8(error.message()),
              ToUtf8(u"Cannot open file \"" + file_.u16string() + u"\". File too large (1048577 bytes)"));
  }
  // EXPECT_TRUE on == keeps a failure from printing both megabyte-long strings.
  EXPECT_TRUE(ReadWholeFile(file_) == before) << "the file changed";
}

struct FailureCase {
  const char* name;
  // Builds whatever the case needs inside the scratch folder and returns the path the write is
  // aimed at.
  std::function<fs::path(const fs::path& folder)> prepare;  // gives the file to write
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ProfileWriteFailure : public ProfileFileTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ProfileWriteFailure, NamesTheFileAndLeavesItAsItWas) {
  const fs::path target = GetParam().prepare(folder_);
  const bool existed = fs::exists(target);
  // A path that is missing or is not a regular file counts as empty content, so one lambda covers
  // all three cases.
  const auto content = [&target] { return IsFile(target) ? ReadWholeFile(target) : std::string(); };
  const std::string before = content();
  try {
    WriteProfileString(target, u"参数", u"AppID", u"1");
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    // A failed write carries a shorter message than a failed open: no quotes and no system reason.
    EXPECT_EQ(error.message(), u"Unable to write to " + target.u16string());
  }
  EXPECT_EQ(fs::exists(target), existed);
  EXPECT_EQ(content(), before);
  // The folder ends with only the target when it existed before, and with nothing otherwise. So no
  // temporary file is left behind, and the missing subfolder is never created.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), existed ? 1 : 0);
}

const FailureCase kFailureCases[] = {
    {"ReadOnlyFile",
     [](const fs::path& folder) {
       const fs::path file = folder / "Config.ini";
       WriteFile(file, "[参数]\r\nAppID=0\r\n");
       // The file exists with a readable section, so only the write permission makes the write
       // fail.
       MakeReadOnly(file);
       return file;
     }},
    {"MissingFolder", [](const fs::path& folder) { return folder / "missing" / "Config.ini"; }},
    {"FolderOfTheFileName",
     [](const fs::path& folder) {
       // A folder named like the file: the path exists but cannot be written as a file.
       fs::create_directory(folder / "Config.ini");
       return folder / "Config.ini";
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillora
