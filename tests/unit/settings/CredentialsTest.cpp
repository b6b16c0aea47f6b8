#include "settings/Credentials.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"
#include "platform/error/PlatformError.h"
#include "platform/files/FileIo.h"
#include "platform/profile/ProfileFile.h"
#include "platform/protect/UserTextProtector.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

class CredentialsFile : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(programFolder_); }
  void TearDown() override { fs::remove_all(root_); }

  std::string ConfigText() const { return ReadWholeFile(config_); }

  const fs::path root_ = fs::temp_directory_path() / ("quillora-settings-" + std::to_string(::getpid()));
  const fs::path programFolder_ = root_ / "program" / "";  // ends in a separator, as the program's does
  const fs::path config_ = programFolder_ / "Config.ini";
  const UserTextProtector protector_{root_ / "user" / "key"};
};

TEST_F(CredentialsFile, NoFileThenSaveCreatesTheSectionWithBothKeysEmpty) {
  EXPECT_FALSE(LoadCredentials(programFolder_, protector_));
  SaveCredentials(programFolder_, {}, protector_);
  EXPECT_EQ(ConfigText(), EncodeAnsi(u"[参数]\r\nAppID=\r\nSecretKey=\r\n"));
  const auto loaded = LoadCredentials(programFolder_, protector_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"");
  EXPECT_EQ(loaded->secretKey, u"");
}

TEST_F(CredentialsFile, FolderOfThatNameIsNoFile) {
  fs::create_directory(config_);
  EXPECT_FALSE(LoadCredentials(programFolder_, protector_));
}

TEST_F(CredentialsFile, HandWrittenPlainSecretIsUsedThenStoredProtected) {
  WriteWholeFile(config_, ToUtf8(u"[参数]\r\nAppID=app-7\r\nSecretKey=plain-secret-42\r\n"));
  const auto loaded = LoadCredentials(programFolder_, protector_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"app-7");
  EXPECT_EQ(loaded->secretKey, u"plain-secret-42");

  SaveCredentials(programFolder_, *loaded, protector_);
  EXPECT_EQ(ConfigText().find("plain-secret-42"), std::string::npos);
  EXPECT_TRUE(UserTextProtector::IsProtected(ReadProfileString(config_, u"参数", u"SecretKey")));
  EXPECT_EQ(ReadProfileString(config_, u"参数", u"AppID"), u"app-7");

  const auto reloaded = LoadCredentials(programFolder_, protector_);
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->appId, u"app-7");
  EXPECT_EQ(reloaded->secretKey, u"plain-secret-42");
}

TEST_F(CredentialsFile, KeyNamesInLowerCaseAreFound) {
  WriteWholeFile(config_, ToUtf8(u"[参数]\r\nappid=a1\r\nsecretkey=s1\r\n"));
  const auto loaded = LoadCredentials(programFolder_, protector_);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"a1");
  EXPECT_EQ(loaded->secretKey, u"s1");
}

TEST_F(CredentialsFile, SecretProtectedUnderAnotherKeyReadsEmpty) {
  SaveCredentials(programFolder_, {u"a1", u"s1"}, protector_);
  const UserTextProtector otherUser(root_ / "other" / "key");
  const auto loaded = LoadCredentials(programFolder_, otherUser);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"a1");
  EXPECT_EQ(loaded->secretKey, u"");
}

TEST_F(CredentialsFile, SaveChangesOnlyTheTwoKeys) {
  WriteWholeFile(config_, ToUtf8(u"; 说明\r\n[其他]\r\nAppID=other\r\n\r\n"
                                 u"[参数]\r\nappid = old\r\nExtra=1\r\nSecretKey=old\r\n"));
  SaveCredentials(programFolder_, {u"new", u""}, protector_);
  EXPECT_EQ(ConfigText(), ToUtf8(u"; 说明\r\n[其他]\r\nAppID=other\r\n\r\n"
                                 u"[参数]\r\nappid=new\r\nExtra=1\r\nSecretKey=\r\n"));
}

TEST_F(CredentialsFile, SaveToAReadOnlyFileNamesItAndKeepsIt) {
  const std::string before = ToUtf8(u"[参数]\r\nAppID=a\r\n");
  WriteWholeFile(config_, before);
  ::chmod(config_.c_str(), 0444);
  try {
    SaveCredentials(programFolder_, {u"b", u"s"}, protector_);
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_EQ(error.message(), u"Unable to write to " + config_.u16string());
  }
  EXPECT_EQ(ConfigText(), before);
}

}  // namespace
}  // namespace quillora
