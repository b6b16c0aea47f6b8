/*
 * Tests loading and saving the AppID and SecretKey of the [参数] section in Config.ini under the
 * fixture's program folder. The cases cover a missing file, a folder in its place, a secret
 * protected under another key, a read-only file, an oversized file, a protector that cannot be
 * used, an overlong secret, and hand-written files in the ANSI code page or in UTF-16 LE. Most
 * failing cases share one pattern: the bytes are captured, a save is expected to throw
 * UserFacingError, and the file must then be byte-for-byte the same. Decoded compares content
 * whatever encoding the file is in.
 */
#include "settings/Credentials.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/profile/ProfileFile.h"
#include "platform/protect/UserTextProtector.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/unit/settings/CredentialsFileTest.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

// The file as the program reads it, whatever its form.
std::u16string Decoded(const std::string& bytes) { return DecodeText(bytes).value_or(u"(not decodable)"); }

// With no file, LoadCredentials gives an empty optional. A save with default credentials creates
// the section with both keys present and empty, and a later load then gives empty strings rather
// than no result.
TEST_F(CredentialsFileTest, NoFileThenSaveCreatesTheSectionWithBothKeysEmpty) {
  EXPECT_FALSE(LoadCredentials(programFolder_, Protector()));
  SaveCredentials(programFolder_, {}, Protector());
  EXPECT_EQ(Decoded(ConfigText()), u"[参数]\r\nAppID=\r\nSecretKey=\r\n");
  const auto loaded = LoadCredentials(programFolder_, Protector());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"");
  EXPECT_EQ(loaded->secretKey, u"");
}

// A directory at the Config.ini path is treated like a missing file.
TEST_F(CredentialsFileTest, FolderOfThatNameIsNoFile) {
  fs::create_directory(config_);
  EXPECT_FALSE(LoadCredentials(programFolder_, Protector()));
}

// The AppID is read regardless of the key. A secret protected under a different key path loads as
// an empty string rather than as an error.
TEST_F(CredentialsFileTest, SecretProtectedUnderAnotherKeyReadsEmpty) {
  SaveCredentials(programFolder_, {u"a1", u"s1"}, Protector());
  const UserTextProtector otherUser(folder_ / "other" / "key");
  const auto loaded = LoadCredentials(programFolder_, otherUser);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"a1");
  EXPECT_EQ(loaded->secretKey, u"");
}

// The message names the file's path, and the read-only file keeps its earlier bytes.
TEST_F(CredentialsFileTest, SaveToAReadOnlyFileNamesItAndKeepsIt) {
  const std::string before = ToUtf8(u"[参数]\r\nAppID=a\r\n");
  WriteFile(config_, before);
  MakeReadOnly(config_);
  try {
    SaveCredentials(programFolder_, {u"b", u"s"}, Protector());
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), u"Unable to write to " + config_.u16string());
  }
  EXPECT_EQ(ConfigText(), before);
}

// A file too large to be a Config.ini reads as no values, and no save touches
// it: neither one that would write back the empty values read, nor one with
// new values.
TEST_F(CredentialsFileTest, FileTooLargeToReadGivesNoValuesAndIsNeverWritten) {
  SaveCredentials(programFolder_, {u"a1", u"s1"}, Protector());
  // The size grows to 1048577 bytes, one byte past a mebibyte, which is the number quoted in the
  // message below.
  fs::resize_file(config_, (1 << 20) + 1);
  const std::string before = ConfigText();
  const auto loaded = LoadCredentials(programFolder_, Protector());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"");
  EXPECT_EQ(loaded->secretKey, u"");

  const std::u16string tooLarge = u"Cannot open file \"" + config_.u16string() + u"\". File too large (1048577 bytes)";
  // Two saves are tried: one writing back the empty values just loaded, and one with new values.
  // Both must be refused.
  for (const Credentials& saved : {*loaded, Credentials{u"a2", u"s2"}}) {
    try {
      SaveCredentials(programFolder_, saved, Protector());
      ADD_FAILURE() << "no error";
    } catch (const UserFacingError& error) {
      EXPECT_EQ(ToUtf8(error.message()), ToUtf8(tooLarge));
    }
    // EXPECT_TRUE with == keeps a failure from printing both megabyte-sized contents.
    EXPECT_TRUE(ConfigText() == before) << "the file changed";
  }
}

// A protector whose key is there but cannot be used for now.
class KeyUnusableForNow final : public TextProtector {
 public:
  // Protecting always throws, so any save that needs a fresh protected form fails.
  std::u16string Protect(std::u16string_view) const override { throw UserFacingError(u"key unusable"); }
  std::u16string Unprotect(std::u16string_view stored) const override {
    // A value not in protected form passes through as plain text. Only protected values reach the
    // unusable key.
    if (!UserTextProtector::IsProtected(stored)) return std::u16string(stored);
    throw UserFacingError(u"key unusable");
  }
};

// The load records the failure in unreadSecret. Saving those credentials back leaves the file
// byte-identical, so the empty secretKey never replaces the stored secret, which still reads as s1
// with a working key.
TEST_F(CredentialsFileTest, SecretThatCannotBeReadForNowIsKeptBySave) {
  SaveCredentials(programFolder_, {u"a1", u"s1"}, Protector());
  const std::string before = ConfigText();
  const auto loaded = LoadCredentials(programFolder_, KeyUnusableForNow());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"a1");
  EXPECT_EQ(loaded->secretKey, u"");
  ASSERT_TRUE(loaded->unreadSecret);
  EXPECT_EQ(loaded->unreadSecret->reason, u"key unusable");

  SaveCredentials(programFolder_, *loaded, KeyUnusableForNow());
  EXPECT_EQ(ConfigText(), before);
  EXPECT_EQ(LoadCredentials(programFolder_, Protector())->secretKey, u"s1");
}

// The protection failure throws before either key is written, so the new AppID a2 is not stored
// either.
TEST_F(CredentialsFileTest, SecretThatCannotBeProtectedLeavesBothKeysAsTheyWere) {
  SaveCredentials(programFolder_, {u"a1", u"s1"}, Protector());
  const std::string before = ConfigText();
  EXPECT_THROW(SaveCredentials(programFolder_, {u"a2", u"s2"}, KeyUnusableForNow()), UserFacingError);
  EXPECT_EQ(ConfigText(), before);
}

// A longer stored form would read back cut, and a cut one unprotects to nothing.
TEST_F(CredentialsFileTest, SecretStoredLongerThanAReadGivesBackIsRefusedAndNothingWritten) {
  SaveCredentials(programFolder_, {u"a1", u"s1"}, Protector());
  const std::string before = ConfigText();
  try {
    // A secret of 2047 characters, the whole length a read gives back, is refused with a message
    // naming that limit.
    SaveCredentials(programFolder_, {u"a2", std::u16string(2047, u'k')}, Protector());
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(),
              u"The secret key is too long to be stored: its protected form would exceed the 2047 characters "
              u"that can be read back");
  }
  EXPECT_EQ(ConfigText(), before);
}

// FF FE is the UTF-16 LE byte order mark, placed before the encoded text.
std::string Utf16LeWithMark(std::u16string_view text) { return "\xFF\xFE" + EncodeUtf16Le(text); }

// A Config.ini written by hand: in the ANSI code page, as editors save it
// unless told otherwise (UTF-8 without a mark on the POSIX side), or as
// UTF-16 LE with its mark.
struct HandWrittenForm {
  const char* name;
  // Turns the test's text into the bytes written as Config.ini.
  std::string (*encode)(std::u16string_view text);
};

// Lets test output show the form's name instead of the struct's bytes.
void PrintTo(const HandWrittenForm& form, std::ostream* out) { *out << form.name; }

class HandWrittenConfig : public CredentialsFileTest, public testing::WithParamInterface<HandWrittenForm> {
 protected:
  void SetUp() override {
    CredentialsFileTest::SetUp();
    // Every text below holds no other Chinese than these.
    if (GetParam().encode == EncodeAnsi && !AnsiCanHold(u"参数说明其他")) {
      GTEST_SKIP() << "the ANSI code page of this system holds no Chinese";
    }
  }
  std::string Encoded(std::u16string_view text) const { return GetParam().encode(text); }
};

// A hand-written plain secret is used as it stands. After a save, the plain text no longer appears
// anywhere in the decoded file, the stored value is in protected form, and a reload gives back the
// original secret.
TEST_P(HandWrittenConfig, PlainSecretIsUsedThenStoredProtected) {
  WriteFile(config_, Encoded(u"[参数]\r\nAppID=app-7\r\nSecretKey=plain-secret-42\r\n"));
  const auto loaded = LoadCredentials(programFolder_, Protector());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"app-7");
  EXPECT_EQ(loaded->secretKey, u"plain-secret-42");

  SaveCredentials(programFolder_, *loaded, Protector());
  // Decoded first, so the search works in either form.
  EXPECT_EQ(Decoded(ConfigText()).find(u"plain-secret-42"), std::u16string::npos);
  EXPECT_TRUE(UserTextProtector::IsProtected(ReadProfileString(config_, u"参数", u"SecretKey")));
  EXPECT_EQ(ReadProfileString(config_, u"参数", u"AppID"), u"app-7");

  const auto reloaded = LoadCredentials(programFolder_, Protector());
  ASSERT_TRUE(reloaded);
  EXPECT_EQ(reloaded->appId, u"app-7");
  EXPECT_EQ(reloaded->secretKey, u"plain-secret-42");
}

// The key names are matched without regard to ASCII case.
TEST_P(HandWrittenConfig, KeyNamesInLowerCaseAreFound) {
  WriteFile(config_, Encoded(u"[参数]\r\nappid=a1\r\nsecretkey=s1\r\n"));
  const auto loaded = LoadCredentials(programFolder_, Protector());
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"a1");
  EXPECT_EQ(loaded->secretKey, u"s1");
}

// The comment, the other section with its own AppID, the blank line and Extra all survive. The
// lowercase key name is kept, while "appid = old" becomes "appid=new". The empty secret is written
// as an empty value, and the comparison with Encoded shows the encoding is kept.
TEST_P(HandWrittenConfig, SaveChangesOnlyTheTwoKeysAndKeepsTheForm) {
  WriteFile(config_, Encoded(u"; 说明\r\n[其他]\r\nAppID=other\r\n\r\n"
                             u"[参数]\r\nappid = old\r\nExtra=1\r\nSecretKey=old\r\n"));
  SaveCredentials(programFolder_, {u"new", u""}, Protector());
  EXPECT_EQ(ConfigText(), Encoded(u"; 说明\r\n[其他]\r\nAppID=other\r\n\r\n"
                                  u"[参数]\r\nappid=new\r\nExtra=1\r\nSecretKey=\r\n"));
}

INSTANTIATE_TEST_SUITE_P(Forms, HandWrittenConfig,
                         testing::Values(HandWrittenForm{"Ansi", EncodeAnsi},
                                         HandWrittenForm{"Utf16Le", Utf16LeWithMark}),
                         [](const testing::TestParamInfo<HandWrittenForm>& info) {
                           // Each form's name becomes the suffix of its test names.
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace quillora
