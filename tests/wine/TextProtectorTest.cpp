/*
 * Tests UserTextProtector against DPAPI: round trips of short, long and non-ASCII texts, the
 * stored form's marker, length and character range, the stored values that must read back as
 * empty, and plain values that pass through unchanged. Each protector is built on a key path
 * inside the scratch folder, and the round-trip test checks that no folder appears there.
 */
#include "platform/protect/UserTextProtector.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

class DpapiProtector : public ScratchFolderTest {
 protected:
  // The scope names a folder under the scratch folder; another scope gives another key path, which
  // the unreadable cases use.
  UserTextProtector Protector(const char* scope = "user") const {
    return UserTextProtector(folder_ / scope / "protect.key");
  }
};

TEST_F(DpapiProtector, RoundTripsInAMarkedShortAsciiFormAndMakesNoFile) {
  // The third text is 2 plus 298, so 300 Chinese characters, to check that a long non-ASCII value
  // still stays under the length bound.
  const std::u16string kTexts[] = {u"s", u"24.abcdef0123456789.2592000.1234567890.282335-10533678",
                                   u"密钥" + std::u16string(298, u'钥')};
  for (const std::u16string& plain : kTexts) {
    const std::u16string stored = Protector().Protect(plain);
    EXPECT_TRUE(stored.starts_with(u"QDPAPI1:"));
    EXPECT_TRUE(UserTextProtector::IsProtected(stored));
    EXPECT_LT(stored.size(), 2047u);
    EXPECT_TRUE(std::all_of(stored.begin(), stored.end(), [](char16_t c) { return c > u' ' && c < 0x7F; }));
    if (plain.size() > 8) {  // shorter ones could match by chance
      EXPECT_EQ(stored.find(plain), std::u16string::npos);
    }
    EXPECT_EQ(Protector().Unprotect(stored), plain);
  }
  // An empty text is stored as empty, and since the scope folder is still absent after all these
  // calls, protecting creates no file.
  EXPECT_EQ(Protector().Protect(u""), u"");
  EXPECT_FALSE(std::filesystem::exists(folder_ / "user"));
}

TEST_F(DpapiProtector, ValuesThatCannotBeUnprotectedReadAsEmpty) {
  const std::u16string stored = Protector().Protect(u"the secret");
  // Dropping the last eight characters leaves a value that still starts with the marker but no
  // longer unprotects.
  const std::u16string cutShort = stored.substr(0, stored.size() - 8);
  std::u16string withLineBreak = stored;
  // A line break inside the base64 must be refused, not skipped, for this value to read as empty.
  withLineBreak.insert(20, u"\r\n");
  const struct {
    const char* what;
    std::u16string value;
  } kUnreadable[] = {
      {"under another path", Protector("other").Unprotect(stored)},
      {"cut short", Protector().Unprotect(cutShort)},
      {"not strict base64", Protector().Unprotect(withLineBreak)},
      {"marker alone", Protector().Unprotect(u"QDPAPI1:")},
      {"not base64", Protector().Unprotect(u"QDPAPI1:密钥")},
      {"the other systems' form", Protector().Unprotect(u"QPROT1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA")},
  };
  for (const auto& unreadable : kUnreadable) EXPECT_EQ(unreadable.value, u"") << unreadable.what;
}

TEST_F(DpapiProtector, PlainValuesComeBackUnchanged) {
  // Only the exact upper-case marker with its suffix marks a value as protected; QDPAPI without it
  // and a lower-case marker are plain.
  for (const std::u16string plain : {u"", u"plain secret", u"QDPAPI", u"qdpapi1:x"}) {
    EXPECT_FALSE(UserTextProtector::IsProtected(plain));
    EXPECT_EQ(Protector().Unprotect(plain), plain);
  }
}

}  // namespace
}  // namespace quillora
