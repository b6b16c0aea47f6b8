// What stands in for the ANSI code page on the POSIX side: a new Config.ini is
// UTF-8 without a mark. Files of sizes the file system holds only as sparse
// files, and files that permissions keep from being read.
#include "settings/Credentials.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/profile/ProfileFile.h"
#include "tests/support/users/OrdinaryUser.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/unit/settings/CredentialsFileTest.h"

namespace quillora {
namespace {

TEST_F(CredentialsFileTest, NewFileIsUtf8WithoutMark) {
  SaveCredentials(programFolder_, {}, Protector());
  EXPECT_EQ(ConfigText(), ToUtf8(u"[参数]\r\nAppID=\r\nSecretKey=\r\n"));
}

// The protected form of n ASCII characters takes 7 + 4 * ceil((n + 28) / 3):
// 2047 for 1502 of them, the most a read gives back; 2051 for 1503.
TEST_F(CredentialsFileTest, LongestSecretThatFitsIsStoredAndOneMoreIsRefused) {
  SaveCredentials(programFolder_, {u"a1", std::u16string(1502, u'k')}, Protector());
  EXPECT_EQ(ReadProfileString(config_, u"参数", u"SecretKey").size(), 2047u);
  EXPECT_EQ(LoadCredentials(programFolder_, Protector())->secretKey, std::u16string(1502, u'k'));

  const std::string before = ConfigText();
  EXPECT_THROW(SaveCredentials(programFolder_, {u"a2", std::u16string(1503, u'k')}, Protector()), UserFacingError);
  EXPECT_EQ(ConfigText(), before);
}

// `truncate -s 1T Config.ini` once ended the program for want of memory.
TEST_F(CredentialsFileTest, SparseFileOfATebibyteIsToldAndKept) {
  SaveCredentials(programFolder_, {u"a1", u"s1"}, Protector());
  constexpr std::uintmax_t kTebibyte = std::uintmax_t{1} << 40;
  std::filesystem::resize_file(config_, kTebibyte);
  const auto loaded = LoadCredentials(programFolder_, Protector());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"");
  try {
    SaveCredentials(programFolder_, *loaded, Protector());
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(ToUtf8(error.message()),
              ToUtf8(u"Cannot open file \"" + config_.u16string() + u"\". File too large (1099511627776 bytes)"));
  }
  EXPECT_EQ(std::filesystem::file_size(config_), kTebibyte);
}

// A Config.ini the start could not read, put right while the program runs: a
// save then writes neither key, rather than the empty values read over the
// stored ones, and says why.
TEST_F(CredentialsFileTest, FileThatCouldNotBeReadIsNotOverwrittenWhenItCanBe) {
  // The ordinary user's own folder, as a program folder is.
  if (::geteuid() == 0) {
    const passwd* nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    ASSERT_EQ(::chown(programFolder_.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
    std::filesystem::permissions(folder_, std::filesystem::perms::others_exec, std::filesystem::perm_options::add);
  }
  const std::string stored = ToUtf8(u"[参数]\r\nAppID=a1\r\nSecretKey=s1\r\n");
  const std::string outcome = AsOrdinaryUser([&] {
    WriteFile(config_, stored);
    ::chmod(config_.c_str(), 0200);
    const auto loaded = LoadCredentials(programFolder_, Protector());
    ::chmod(config_.c_str(), 0600);
    std::string told = "nothing told";
    try {
      if (loaded) SaveCredentials(programFolder_, *loaded, Protector());
    } catch (const UserFacingError& error) {
      told = ToUtf8(error.message());
    }
    return told + "\n" + ConfigText();
  });
  EXPECT_EQ(outcome, ToUtf8(u"Cannot open file \"" + config_.u16string() + u"\". Permission denied\n") + stored);
}

}  // namespace
}  // namespace quillora
