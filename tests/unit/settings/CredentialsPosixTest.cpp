// What stands in for the ANSI code page on the POSIX side: a new Config.ini is
// UTF-8 without a mark.
#include "settings/Credentials.h"

#include <gtest/gtest.h>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/profile/ProfileFile.h"
#include "tests/unit/settings/CredentialsFolder.h"

namespace quillora {
namespace {

TEST_F(CredentialsFile, NewFileIsUtf8WithoutMark) {
  SaveCredentials(programFolder_, {}, Protector());
  EXPECT_EQ(ConfigText(), ToUtf8(u"[参数]\r\nAppID=\r\nSecretKey=\r\n"));
}

// The protected form of n ASCII characters takes 7 + 4 * ceil((n + 28) / 3):
// 2047 for 1502 of them, the most a read gives back; 2051 for 1503.
TEST_F(CredentialsFile, LongestSecretThatFitsIsStoredAndOneMoreIsRefused) {
  SaveCredentials(programFolder_, {u"a1", std::u16string(1502, u'k')}, Protector());
  EXPECT_EQ(ReadProfileString(config_, u"参数", u"SecretKey").size(), 2047u);
  EXPECT_EQ(LoadCredentials(programFolder_, Protector())->secretKey, std::u16string(1502, u'k'));

  const std::string before = ConfigText();
  EXPECT_THROW(SaveCredentials(programFolder_, {u"a2", std::u16string(1503, u'k')}, Protector()), UserFacingError);
  EXPECT_EQ(ConfigText(), before);
}

}  // namespace
}  // namespace quillora
