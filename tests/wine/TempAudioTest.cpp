/*
 * Runs DeleteTempAudio on a scratch folder holding files with set attributes, or a file held open,
 * and compares which files remain with what each case expects.
 */
#include "synthesis/TempAudio.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "platform/files/FileIo.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

using DeleteTempAudioWindows = ScratchFolderTest;

// The attributes of a file with a temporary name, and whether the cleanup
// removes it: hidden and system ones go, read-only ones stay.
TEST_F(DeleteTempAudioWindows, DeletesHiddenAndSystemFilesAndLeavesReadOnlyOnes) {
  // Each name is thirty letters plus .mp3; each row gives the attributes set on the file and
  // whether the cleanup is expected to remove it.
  const struct {
    const char* name;
    DWORD attributes;
    bool deleted;
  } kCases[] = {
      {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAA.mp3", FILE_ATTRIBUTE_NORMAL, true},
      {"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBB.mp3", FILE_ATTRIBUTE_HIDDEN, true},
      {"CCCCCCCCCCCCCCCCCCCCCCCCCCCCCC.mp3", FILE_ATTRIBUTE_SYSTEM, true},
      {"DDDDDDDDDDDDDDDDDDDDDDDDDDDDDD.mp3", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM, true},
      {"EEEEEEEEEEEEEEEEEEEEEEEEEEEEEE.mp3", FILE_ATTRIBUTE_READONLY, false},
      {"FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF.mp3", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN, false},
  };
  for (const auto& file : kCases) {
    WriteFile(folder_ / file.name, "mp3");
    // SetFileAttributesW replaces every attribute at once, and FILE_ATTRIBUTE_NORMAL is valid only
    // alone, so the first row leaves a file with no other attribute.
    ASSERT_TRUE(SetFileAttributesW((folder_ / file.name).c_str(), file.attributes)) << file.name;
  }
  DeleteTempAudio(folder_);
  for (const auto& file : kCases) EXPECT_EQ(!IsFile(folder_ / file.name), file.deleted) << file.name;
}

TEST_F(DeleteTempAudioWindows, AFileHeldOpenStaysForALaterCleanup) {
  const auto file = folder_ / "AbCdEfGhIjKlMnOpQrStUvWxYzAbCd.mp3";
  WriteFile(file, "mp3");
  // Sharing only reads, without delete sharing, keeps a delete from going through while this
  // handle is open, as a player holding the file would.
  HANDLE player = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(player, INVALID_HANDLE_VALUE);
  DeleteTempAudio(folder_);
  EXPECT_TRUE(IsFile(file));
  CloseHandle(player);
  // A second run after the handle is closed must remove the file, so the first failed delete left
  // nothing that blocks later cleanups.
  DeleteTempAudio(folder_);
  EXPECT_FALSE(IsFile(file));
}

}  // namespace
}  // namespace quillora
