// What stands in for the ANSI code page on the POSIX side: a new Config.ini is
// UTF-8 without a mark.
#include "settings/Credentials.h"

#include <gtest/gtest.h>

#include "platform/codepage/Utf.h"
#include "tests/unit/settings/CredentialsFolder.h"

namespace quillora {
namespace {

TEST_F(CredentialsFile, NewFileIsUtf8WithoutMark) {
  SaveCredentials(programFolder_, {}, Protector());
  EXPECT_EQ(ConfigText(), ToUtf8(u"[参数]\r\nAppID=\r\nSecretKey=\r\n"));
}

}  // namespace
}  // namespace quillora
