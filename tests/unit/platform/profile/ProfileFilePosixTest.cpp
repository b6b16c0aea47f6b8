// Profile files in what stands in for the ANSI code page on the POSIX side:
// UTF-8 without a mark for a new file, GB18030 for bytes that are no UTF-8.
#include "platform/profile/ProfileFile.h"

#include <gtest/gtest.h>

#include "platform/codepage/TextDecoding.h"
#include "platform/files/FileIo.h"
#include "tests/unit/platform/profile/ProfileFolder.h"

namespace quillora {
namespace {

TEST_F(ProfileFile, CreatedFileIsAnsiTextWithoutMark) {
  WriteProfileString(file_, u"参数", u"AppID", u"");
  WriteProfileString(file_, u"参数", u"SecretKey", u"s");
  EXPECT_EQ(ReadWholeFile(file_), EncodeAnsi(u"[参数]\r\nAppID=\r\nSecretKey=s\r\n"));
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"SecretKey"), u"s");
}

TEST_F(ProfileFile, AnsiFileFromChineseWindowsIsRead) {
  WriteWholeFile(file_, "[\xB2\xCE\xCA\xFD]\r\nAppID=\xD6\xD0\r\n");  // GB18030 "[参数]" "AppID=中"
  EXPECT_EQ(ReadProfileString(file_, u"参数", u"AppID"), u"中");
}

}  // namespace
}  // namespace quillora
