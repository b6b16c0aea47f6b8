// Our INI reader and writer against the system's own profile functions, file
// by file.
#include <windows.h>
// windows.h names the 16-bit profile call so; ours is meant here.
#undef WriteProfileString

#include <gtest/gtest.h>

#include <optional>

#include "platform/codepage/TextDecoding.h"
#include "platform/files/FileIo.h"
#include "platform/profile/ProfileFile.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

struct ProfileCase {
  const char* name;
  std::optional<std::u16string> text;  // none: no file yet
  bool utf16;                          // UTF-16 LE with its mark, else ANSI
  std::u16string section;
  std::u16string key;
};

void PrintTo(const ProfileCase& c, std::ostream* out) { *out << c.name; }

const std::u16string kLong(3000, u'v');

const ProfileCase kCases[] = {
    {"OtherSectionsAndComments",
     u"; settings\r\n[other]\r\nAppID=no\r\n\r\n[params]\r\n; "
     u"AppID=comment\r\nSecretKey=s\r\nAppID=yes\r\n\r\n[last]\r\nx=1\r\n",
     false, u"params", u"AppID"},
    {"NamesInOtherCase", u"[PARAMS]\r\nappid=lower\r\n", false, u"Params", u"AppID"},
    {"BlanksAroundNameAndValue", u"[params]\r\n  AppID  =   two words   \r\n", false, u"params", u"AppID"},
    {"DoubleQuotes", u"[params]\r\nAppID=\" quoted \"\r\n", false, u"params", u"AppID"},
    {"SingleQuotes", u"[params]\r\nAppID='quoted'\r\n", false, u"params", u"AppID"},
    {"MismatchedQuotes", u"[params]\r\nAppID='quoted\"\r\n", false, u"params", u"AppID"},
    {"LongValue", u"[params]\r\nAppID=" + kLong + u"\r\n", false, u"params", u"AppID"},
    {"Utf16WithMark", u"[参数]\r\nAppID=值\r\nSecretKey=密\r\n", true, u"参数", u"SecretKey"},
    {"MissingSection", u"[other]\r\nAppID=no\r\n", false, u"params", u"AppID"},
    {"MissingKey", u"[params]\r\nSecretKey=s\r\n\r\n[next]\r\nAppID=no\r\n", false, u"params", u"AppID"},
    {"NoFinalLineBreak", u"[params]\r\nSecretKey=s", false, u"params", u"AppID"},
    {"NoFile", std::nullopt, false, u"params", u"AppID"},
};

class ProfileCrossCheck : public ScratchFolderTest, public testing::WithParamInterface<ProfileCase> {
 protected:
  // A file of the case's content; each side gets its own, as the system keeps
  // what it has read in a cache keyed by the path.
  std::filesystem::path MakeFile(const char* side) const {
    const auto file = folder_ / (std::string(side) + ".ini");
    const ProfileCase& c = GetParam();
    if (c.text) WriteFile(file, c.utf16 ? "\xFF\xFE" + EncodeUtf16Le(*c.text) : EncodeAnsi(*c.text));
    return file;
  }
};

// Wine's WritePrivateProfileStringW writes the whole file anew from what it
// parsed, and blank lines are not kept. Windows changes the one key line and
// leaves every other line as it was, blank ones included, and so do we: Windows
// is right, and under Wine the files are compared without their blank lines.
bool UnderWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

std::string WithoutBlankLines(std::string bytes) {
  for (std::size_t blank; (blank = bytes.find("\r\n\r\n")) != std::string::npos;) bytes.erase(blank, 2);
  return bytes;
}

std::string AsWritten(const std::filesystem::path& file) {
  return UnderWine() ? WithoutBlankLines(ReadWholeFile(file)) : ReadWholeFile(file);
}

const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

std::u16string SystemRead(const std::filesystem::path& file, const std::u16string& section, const std::u16string& key) {
  wchar_t buffer[2048];
  const DWORD length = GetPrivateProfileStringW(Wide(section), Wide(key), L"", buffer, 2048, file.c_str());
  return std::u16string(buffer, buffer + length);
}

TEST_P(ProfileCrossCheck, ReadsWhatTheSystemReads) {
  const ProfileCase& c = GetParam();
  const auto file = MakeFile("read");
  EXPECT_EQ(ReadProfileString(file, c.section, c.key), SystemRead(file, c.section, c.key));
}

TEST_P(ProfileCrossCheck, WritesWhatTheSystemWrites) {
  const ProfileCase& c = GetParam();
  const auto ours = MakeFile("ours");
  const auto system = MakeFile("system");
  for (const std::u16string value : {u"new value", u""}) {
    WriteProfileString(ours, c.section, c.key, value);
    ASSERT_TRUE(WritePrivateProfileStringW(Wide(c.section), Wide(c.key), Wide(value), system.c_str()));
    EXPECT_EQ(AsWritten(ours), AsWritten(system))
        << "after writing \"" << std::string(value.begin(), value.end()) << '"';
  }
}

INSTANTIATE_TEST_SUITE_P(Files, ProfileCrossCheck, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillora
