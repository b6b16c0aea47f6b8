// The token cache where it rests on the POSIX side: the GB18030 reading of
// bytes without a mark that are no UTF-8, and the POSIX error texts.
#include <gtest/gtest.h>

#include "platform/error/UserFacingError.h"
#include "tests/unit/token/TokenCacheFolder.h"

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

}  // namespace
}  // namespace quillora
