// The token cache where it rests on the POSIX side: the GB18030 reading of
// bytes without a mark that are no UTF-8, and the POSIX error texts.
#include <gtest/gtest.h>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "tests/support/users/OrdinaryUser.h"
#include "tests/unit/token/TokenCacheTest.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST_F(TokenCacheTest, AnsiThatIsNotUtf8ReadsAsGb18030) {
  WriteSetDat("token=\xD3\xEF\xD2\xF4\r\n" + kTime);
  EXPECT_EQ(LoadAt(kLastValidSecond), u"语音");
}

TEST_F(TokenCacheTest, SaveIntoAMissingFolderNamesThePath) {
  const fs::path missing = folder_ / "missing";
  clock_.Set(kStored);
  try {
    SaveTokenCache(missing, u"abc", clock_, Protector());
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(),
              u"Cannot create file \"" + (missing / "set.dat").u16string() + u"\". No such file or directory");
  }
}

TEST_F(TokenCacheTest, SaveOverAReadOnlyFileFailsAndKeepsIt) {
  WriteSetDat("token=old\r\n" + kTime);
  MakeReadOnly(SetDat());
  try {
    SaveAt(kStored, u"new");
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), u"Cannot create file \"" + SetDat().u16string() + u"\". Permission denied");
  }
  EXPECT_EQ(ReadSetDat(), "token=old\r\n" + kTime);
}

TEST_F(TokenCacheTest, AnUnreadableCacheNamesThePathAndTheReason) {
  WriteSetDat("token=abc\r\n" + kTime);
  fs::permissions(SetDat(), fs::perms::none);
  // Only the file's own mode refuses: the folders are open to everyone.
  for (const fs::path& folder : {folder_, ProgramFolder()}) {
    fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
  }
  const std::string message = AsOrdinaryUser([this] {
    try {
      LoadAt(kLastValidSecond);
    } catch (const UserFacingError& error) {
      return ToUtf8(error.message());
    }
    return std::string("no error");
  });
  EXPECT_EQ(message, ToUtf8(u"Cannot open file \"" + SetDat().u16string() + u"\". Permission denied"));
}

}  // namespace
}  // namespace quillora
