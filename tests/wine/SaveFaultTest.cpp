// Saves of set.dat and Config.ini while ReplaceFileW fails as Microsoft
// documents it can, after the old file has left its name: with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT it is gone, with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 it lives on under a name nobody knows. The
// new bytes are then the only copy: they go into place, and when that fails
// too they are kept, read by the next load and taken up by the next save.
#include <windows.h>
// The profile function of ours, not the macro for the old Win32 one.
#undef WriteProfileString

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/files/SaveTemporaries.h"
#include "platform/profile/ProfileFile.h"
#include "platform/protect/UserTextProtector.h"
#include "settings/Credentials.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/clock/ScriptedClock.h"
#include "tests/support/faults/FailingWin32Calls.h"
#include "token/TokenCache.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using faults::ArmedWin32Fault;
using faults::Win32Call;

struct ReplaceFault {
  const char* name;
  DWORD error;
};

void PrintTo(const ReplaceFault& fault, std::ostream* out) { *out << fault.name; }

const ReplaceFault kReplaceFaults[] = {
    {"OldFileGone", ERROR_UNABLE_TO_MOVE_REPLACEMENT},
    {"OldFileUnderAnotherName", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2},
};

// "[参数]" and the two keys, with a section before it that a save must keep.
std::string ConfigBytes(const std::u16string& appId, const std::u16string& secret) {
  return "\xEF\xBB\xBF" + ToUtf8(u"[其他]\r\nx=1\r\n[参数]\r\nAppID=" + appId + u"\r\nSecretKey=" + secret + u"\r\n");
}

class SaveWhileReplaceFails : public ScratchFolderTest, public ::testing::WithParamInterface<ReplaceFault> {
 protected:
  // What the folder holds besides the target and the old file's other name.
  std::vector<std::u16string> Temporaries() const {
    std::vector<std::u16string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      const std::u16string name = entry.path().filename().u16string();
      if (name.starts_with(u".")) names.push_back(name);
    }
    return names;
  }

  UserTextProtector Protector() const { return UserTextProtector(folder_ / "user" / "key"); }

  ArmedWin32Fault replaceFails_{{Win32Call::ReplaceFile, GetParam().error}};
};

TEST_P(SaveWhileReplaceFails, TheNewBytesGoIntoPlace) {
  const fs::path file = folder_ / "set.dat";
  WriteFile(file, "old");
  ReplaceFileAtomically(file, "new bytes");
  EXPECT_TRUE(replaceFails_.Hit());
  EXPECT_EQ(ReadWholeFile(file), "new bytes");
  EXPECT_EQ(Temporaries(), std::vector<std::u16string>{});
}

TEST_P(SaveWhileReplaceFails, TheTokenIsKeptAndRestoredWhenTheMoveFailsToo) {
  const ScriptedClock clock;
  SaveTokenCache(folder_, u"the old token", clock, Protector());
  {
    const ArmedWin32Fault moveFails({Win32Call::MoveFileEx, ERROR_SHARING_VIOLATION, folder_ / "set.dat"});
    EXPECT_THROW(SaveTokenCache(folder_, u"the new token", clock, Protector()), UserFacingError);
    EXPECT_TRUE(moveFails.Hit());
  }
  ASSERT_FALSE(fs::exists(folder_ / "set.dat"));
  EXPECT_EQ(LoadTokenCache(folder_, clock, Protector()), u"the new token");

  SaveTokenCache(folder_, u"a third token", clock, Protector());
  EXPECT_EQ(LoadTokenCache(folder_, clock, Protector()), u"a third token");
  EXPECT_EQ(Temporaries(), std::vector<std::u16string>{});
}

TEST_P(SaveWhileReplaceFails, TheCredentialsAreKeptReadAndTakenUpByTheNextSaveWhenTheMoveFailsToo) {
  const fs::path file = folder_ / "Config.ini";
  WriteFile(file, ConfigBytes(u"old id", u"s"));
  {
    const ArmedWin32Fault moveFails({Win32Call::MoveFileEx, ERROR_SHARING_VIOLATION, file});
    EXPECT_THROW(WriteProfileString(file, u"参数", u"AppID", u"new id"), UserFacingError);
    EXPECT_TRUE(moveFails.Hit());
  }
  ASSERT_FALSE(fs::exists(file));
  const std::optional<Credentials> loaded = LoadCredentials(folder_, Protector());
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->appId, u"new id");
  EXPECT_EQ(loaded->secretKey, u"s");

  WriteProfileString(file, u"参数", u"SecretKey", u"t");
  EXPECT_EQ(ReadWholeFile(file), ConfigBytes(u"new id", u"t"));
  EXPECT_EQ(Temporaries(), std::vector<std::u16string>{});
}

INSTANTIATE_TEST_SUITE_P(Windows, SaveWhileReplaceFails, ::testing::ValuesIn(kReplaceFaults),
                         [](const auto& info) { return std::string(info.param.name); });

using SaveTemporariesWindows = ScratchFolderTest;

// A killed save may leave a temporary half written: it is never read in place
// of the file, whether the file is there or not, and the next save clears it
// once it is old enough to be no live save's.
TEST_F(SaveTemporariesWindows, AHalfWrittenTemporaryIsNeverRead) {
  const fs::path file = folder_ / "set.dat";
  WriteFile(folder_ / ".set.dat.12345.tmp", "token=QDPAPI1:AQAAANCMnd8BFdERjHoAwE/Cl+sBAAAA");
  BackDate(folder_ / ".set.dat.12345.tmp", kLeftoverAge + std::chrono::minutes(1));
  EXPECT_EQ(SavedFile(file), file);
  WriteFile(file, "old");
  EXPECT_EQ(SavedFile(file), file);
  ReplaceFileAtomically(file, "new");
  EXPECT_FALSE(fs::exists(folder_ / ".set.dat.12345.tmp"));
}

}  // namespace
}  // namespace quillora
