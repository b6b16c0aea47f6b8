// Profile files in what stands in for the ANSI code page on the POSIX side:
// UTF-8 without a mark for a new file, GB18030 for bytes that are no UTF-8.
#include "platform/profile/ProfileFile.h"

#include <gtest/gtest.h>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"
#include "platform/files/FileIo.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/unit/platform/profile/ProfileFileTest.h"

namespace quillora {
namespace {

TEST_F(ProfileFileTest, CreatedFileIsAnsiTextWithoutMark) {
  WriteProfileString(file_, u"参数", u"AppID", u"");
  WriteProfileString(file_, u"参数", u"SecretKey", u"s");
  EXPECT_EQ(ReadWholeFile(file_), EncodeAnsi(u"[参数]\r\nAppID=\r\nSecretKey=s\r\n"));
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"SecretKey"), u"s");
}

TEST_F(ProfileFileTest, AnsiFileFromChineseWindowsIsRead) {
  WriteFile(file_, "[\xB2\xCE\xCA\xFD]\r\nAppID=\xD6\xD0\r\n");  // GB18030 "[参数]" "AppID=中"
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"中");
}

// GB18030: "参数" B2CE CAFD, "说明" CBB5 C3F7, "中" D6D0. "caf\xE9" is Latin-1,
// a stray byte in UTF-8 and no GB18030 either.
#define GB_SECTION "[\xB2\xCE\xCA\xFD]"
#define GB_COMMENT "; \xCB\xB5\xC3\xF7"
#define UTF8_SECTION "[\xE5\x8F\x82\xE6\x95\xB0]"
#define UTF8_COMMENT "; \xE8\xAF\xB4\xE6\x98\x8E"
#define STRAY_COMMENT "; caf\xE9"

struct KeptBytesCase {
  const char* name;
  std::string before;
  std::u16string_view key;
  std::u16string_view value;
  std::string after;
};

void PrintTo(const KeptBytesCase& c, std::ostream* out) { *out << c.name; }

std::string Utf16Le(std::u16string_view text) { return EncodeUtf16Le(text); }

class ProfileKeptBytes : public ProfileFileTest, public testing::WithParamInterface<KeptBytesCase> {};

// Only the written key's line changes; every other byte of the file, in
// whatever encoding it is, stays as it was, and the value reads back.
TEST_P(ProfileKeptBytes, ChangesOnlyTheWrittenLine) {
  const KeptBytesCase& c = GetParam();
  WriteFile(file_, c.before);
  WriteProfileString(file_, u"参数", c.key, c.value);
  EXPECT_EQ(ReadWholeFile(file_), c.after);
  EXPECT_EQ(ToUtf8(ReadProfileString(file_, u"参数", c.key)), ToUtf8(c.value));
}

const KeptBytesCase kKeptBytesCases[] = {
    {"Gb18030ValueReplaced", GB_COMMENT "\r\n" GB_SECTION "\r\nAppID=old\r\n[x]\r\n", u"AppID", u"中",
     GB_COMMENT "\r\n" GB_SECTION "\r\nAppID=\xD6\xD0\r\n[x]\r\n"},
    {"Gb18030KeyAdded", GB_COMMENT "\r\n" GB_SECTION "\r\nAppID=\xD6\xD0\r\n", u"SecretKey", u"s",
     GB_COMMENT "\r\n" GB_SECTION "\r\nAppID=\xD6\xD0\r\nSecretKey=s\r\n"},
    {"Utf8WithoutMark", UTF8_COMMENT "\r\n" UTF8_SECTION "\r\nAppID=1\r\n", u"AppID", u"中",
     UTF8_COMMENT "\r\n" UTF8_SECTION "\r\nAppID=\xE4\xB8\xAD\r\n"},
    {"Utf8WithMarkAndAStrayByte", "\xEF\xBB\xBF" STRAY_COMMENT "\r\n" UTF8_SECTION "\r\nAppID=1\r\n", u"AppID", u"中",
     "\xEF\xBB\xBF" STRAY_COMMENT "\r\n" UTF8_SECTION "\r\nAppID=\xE4\xB8\xAD\r\n"},
    // One stray byte no longer turns the whole file into GB18030, where "[参数]"
    // is not found and a second section would be added.
    {"Utf8SectionBesideAStrayByte", STRAY_COMMENT "\r\n" UTF8_SECTION "\r\nAppID=1\r\n", u"AppID", u"中",
     STRAY_COMMENT "\r\n" UTF8_SECTION "\r\nAppID=\xE4\xB8\xAD\r\n"},
    {"Gb18030SectionBesideUtf8Comment", UTF8_COMMENT "\r\n" GB_SECTION "\r\nAppID=1\r\n", u"AppID", u"中",
     UTF8_COMMENT "\r\n" GB_SECTION "\r\nAppID=\xD6\xD0\r\n"},
    {"NewSectionInAFileThatIsNoUtf8", GB_COMMENT "\r\n" STRAY_COMMENT, u"AppID", u"v",
     GB_COMMENT "\r\n" STRAY_COMMENT "\r\n" GB_SECTION "\r\nAppID=v\r\n"},
    {"LoneLfAndCrKept", GB_COMMENT "\n" GB_SECTION "\rAppID=1\n;\r", u"AppID", u"2",
     GB_COMMENT "\n" GB_SECTION "\rAppID=2\n;\r"},
    {"Utf16LeLoneSurrogateKept", "\xFF\xFE" + Utf16Le(u"; \xD800\r\n[参数]\r\nAppID=1\r\n"), u"AppID", u"中",
     "\xFF\xFE" + Utf16Le(u"; \xD800\r\n[参数]\r\nAppID=中\r\n")},
    {"Utf16LeOddLastByteKept", "\xFF\xFE" + Utf16Le(u"[参数]\r\nAppID=1\r\n") + "A", u"AppID", u"2",
     "\xFF\xFE" + Utf16Le(u"[参数]\r\nAppID=2\r\n") + "A"},
    {"Utf16LeOddLastByteStaysLast", "\xFF\xFE" + Utf16Le(u"[参数]\r\nAppID=1\r\n") + "A", u"SecretKey", u"s",
     "\xFF\xFE" + Utf16Le(u"[参数]\r\nAppID=1\r\nSecretKey=s\r\n") + "A"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ProfileKeptBytes, testing::ValuesIn(kKeptBytesCases),
                         [](const testing::TestParamInfo<KeptBytesCase>& info) { return info.param.name; });

}  // namespace
}  // namespace quillora
