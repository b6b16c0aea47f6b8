#include <windows.h>
// windows.h names the 16-bit profile call so; ours is meant here.
#undef WriteProfileString

#include <gtest/gtest.h>

#include "platform/codepage/TextDecoding.h"
#include "platform/files/FileIo.h"
#include "platform/profile/ProfileFile.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

TEST(AnsiCodePage, IsTheSystemsCodePage) {
  // Bytes 0x80..0xFF through CP_ACP itself, and back.
  std::string bytes;
  for (int byte = 0x20; byte < 0x7F; ++byte) bytes.push_back(static_cast<char>(byte));
  bytes += "\xE9\xFC";
  std::wstring expected(bytes.size() * 2, L'\0');
  expected.resize(static_cast<std::size_t>(MultiByteToWideChar(CP_ACP, 0, bytes.data(), static_cast<int>(bytes.size()),
                                                               expected.data(), static_cast<int>(expected.size()))));
  const std::u16string text = DecodeAnsi(bytes);
  EXPECT_EQ(std::wstring(text.begin(), text.end()), expected);
  if (AnsiCanHold(text)) {
    EXPECT_EQ(EncodeAnsi(text), bytes);
  }
}

TEST(AnsiCodePage, TellsWhatItCannotHold) {
  EXPECT_TRUE(AnsiCanHold(u"AppID=abc"));
  // CJK with Thai: no ANSI code page but UTF-8 holds both.
  EXPECT_EQ(AnsiCanHold(u"参数ก"), GetACP() == CP_UTF8);
}

using NewProfileFile = ScratchFolderTest;

// A new Config.ini: ANSI when the code page holds it, else UTF-16 LE with its
// mark, so the section name survives.
TEST_F(NewProfileFile, IsAnsiWhenTheCodePageHoldsItElseUtf16) {
  const auto ascii = folder_ / "ascii.ini";
  WriteProfileString(ascii, u"params", u"AppID", u"x");
  EXPECT_EQ(ReadWholeFile(ascii), "[params]\r\nAppID=x\r\n");

  const std::u16string section = u"参数ก";
  const auto wide = folder_ / "wide.ini";
  WriteProfileString(wide, section, u"AppID", u"值");
  if (GetACP() != CP_UTF8) {
    EXPECT_EQ(ReadWholeFile(wide), "\xFF\xFE" + EncodeUtf16Le(u"[参数ก]\r\nAppID=值\r\n"));
  }
  EXPECT_EQ(ReadProfileString(wide, section, u"AppID"), u"值");
  WriteProfileString(wide, section, u"SecretKey", u"");
  EXPECT_EQ(ReadProfileString(wide, section, u"AppID"), u"值");
}

}  // namespace
}  // namespace quillora
