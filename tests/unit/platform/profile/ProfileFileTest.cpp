#include "platform/profile/ProfileFile.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "tests/unit/platform/profile/ProfileFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST_F(ProfileFile, Utf16LeFileStaysUtf16Le) {
  WriteWholeFile(file_, "\xFF\xFE" + EncodeUtf16Le(u"; 说明\r\n[参数]\r\nAppID=1\r\n"));
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"1");
  WriteProfileString(file_, u"参数", u"SecretKey", u"密");
  EXPECT_EQ(ReadWholeFile(file_), "\xFF\xFE" + EncodeUtf16Le(u"; 说明\r\n[参数]\r\nAppID=1\r\nSecretKey=密\r\n"));
}

TEST_F(ProfileFile, Utf8MarkIsSkippedOnReadingAndKeptOnWriting) {
  WriteWholeFile(file_, "\xEF\xBB\xBF" + ToUtf8(u"[参数]\r\nAppID=1\r\n"));
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"1");
  WriteProfileString(file_, u"参数", u"AppID", u"2");
  EXPECT_EQ(ReadWholeFile(file_), "\xEF\xBB\xBF" + ToUtf8(u"[参数]\r\nAppID=2\r\n"));
}

TEST_F(ProfileFile, MissingOrUnreadableFileReadsEmpty) {
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"");
  fs::create_directory(file_);
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"");
}

struct FailureCase {
  const char* name;
  std::function<fs::path(const fs::path& folder)> prepare;  // gives the file to write
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class ProfileWriteFailure : public ProfileFile, public testing::WithParamInterface<FailureCase> {};

TEST_P(ProfileWriteFailure, NamesTheFileAndLeavesItAsItWas) {
  const fs::path target = GetParam().prepare(folder_);
  const bool existed = fs::exists(target);
  const auto content = [&target] { return IsFile(target) ? ReadWholeFile(target) : std::string(); };
  const std::string before = content();
  try {
    WriteProfileString(target, u"参数", u"AppID", u"1");
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), u"Unable to write to " + target.u16string());
  }
  EXPECT_EQ(fs::exists(target), existed);
  EXPECT_EQ(content(), before);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), existed ? 1 : 0);
}

const FailureCase kFailureCases[] = {
    {"ReadOnlyFile",
     [](const fs::path& folder) {
       const fs::path file = folder / "Config.ini";
       WriteWholeFile(file, "[参数]\r\nAppID=0\r\n");
       MakeReadOnly(file);
       return file;
     }},
    {"MissingFolder", [](const fs::path& folder) { return folder / "missing" / "Config.ini"; }},
    {"FolderOfTheFileName",
     [](const fs::path& folder) {
       fs::create_directory(folder / "Config.ini");
       return folder / "Config.ini";
     }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteFailure, testing::ValuesIn(kFailureCases),
                         [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillora
