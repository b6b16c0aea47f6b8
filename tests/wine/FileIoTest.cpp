/*
 * Exercises the file layer against real Windows file behaviour, each test in the fresh folder_
 * that ScratchFolderTest gives it. Reads are checked against other handles' share modes and
 * against the system's own error text. ReplaceFileAtomically is checked for refusing read-only
 * targets, keeping attributes and clearing stale temporaries of its own target only.
 * CreateReplacement and PutInPlace are used as a pair with the temporary written in between, and
 * KindOfOutput is checked before writing into a device.
 */
#include "platform/files/FileIo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <string>

#include "platform/error/UserFacingError.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

using FileIoWindows = ScratchFolderTest;

TEST_F(FileIoWindows, AFileHeldOpenForWritingCannotBeRead) {
  const auto file = folder_ / "set.dat";
  WriteFile(file, "token");
  // This handle shares reading and writing, yet ReadWholeFile still throws, which shows that its
  // own open does not share write access with an open writer.
  HANDLE writer =
      CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_THROW(ReadWholeFile(file), UserFacingError);
  CloseHandle(writer);
  // This handle shares reading only, so the read below can succeed only if it asks for nothing
  // beyond read access.
  HANDLE reader = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(ReadWholeFile(file), "token");  // other readers are welcome
  CloseHandle(reader);
}

TEST_F(FileIoWindows, ReadFailureCarriesTheSystemMessageWithoutItsFullStop) {
  const auto file = folder_ / "none.txt";
  try {
    ReadWholeFile(file);
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    // Expected shape: the quoted path, a full stop and a space, then the system's not-found text
    // with its final full stop and line break trimmed.
    const std::u16string prefix = u"Cannot open file \"" + file.u16string() + u"\". ";
    ASSERT_TRUE(error.message().starts_with(prefix));
    const std::u16string reason = error.message().substr(prefix.size());
    EXPECT_EQ(reason, SystemErrorText(std::error_code(ERROR_FILE_NOT_FOUND, std::system_category())));
    ASSERT_FALSE(reason.empty());
    EXPECT_NE(reason.back(), u'.');
    EXPECT_NE(reason.back(), u'\n');
  }
}

TEST_F(FileIoWindows, ReadOnlyIsTheAttribute) {
  const auto file = folder_ / "Config.ini";
  WriteFile(file, "old");
  EXPECT_FALSE(IsReadOnly(file));
  // The read-only attribute alone makes IsReadOnly true, and the replace must then fail with
  // ERROR_ACCESS_DENIED and leave "old" in place.
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(IsReadOnly(file));
  try {
    ReplaceFileAtomically(file, "new");
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code().value(), ERROR_ACCESS_DENIED);
  }
  EXPECT_EQ(ReadWholeFile(file), "old");
}

TEST_F(FileIoWindows, ReplaceKeepsTheAttributesAndLeavesNoTemporaryFile) {
  const auto file = folder_ / "set.dat";
  WriteFile(file, "old");
  ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_HIDDEN));
  ReplaceFileAtomically(file, "new content");
  EXPECT_EQ(ReadWholeFile(file), "new content");
  EXPECT_NE(GetFileAttributesW(file.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
  // A single entry means no temporary file is left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
}

TEST_F(FileIoWindows, ReplaceClearsTheLeftoversOfAKilledSave) {
  const auto file = folder_ / "set.dat";
  // Leftovers are named ".<target>.<number>.tmp" and backdated two minutes, as a killed save would
  // leave them; only the one for set.dat may go.
  WriteFile(folder_ / ".set.dat.12345.tmp", "half of a save");
  WriteFile(folder_ / ".Config.ini.6789.tmp", "another file's");
  for (const char* leftover : {".set.dat.12345.tmp", ".Config.ini.6789.tmp"}) {
    BackDate(folder_ / leftover, std::chrono::minutes(2));
  }
  ReplaceFileAtomically(file, "new");
  EXPECT_FALSE(std::filesystem::exists(folder_ / ".set.dat.12345.tmp"));
  EXPECT_TRUE(std::filesystem::exists(folder_ / ".Config.ini.6789.tmp"));
  EXPECT_EQ(ReadWholeFile(file), "new");
}

TEST_F(FileIoWindows, ReplaceCreatesAMissingFileAndFailsInAMissingFolder) {
  // A missing target is created, but a missing folder is not, so the second call throws.
  ReplaceFileAtomically(folder_ / "new.ini", "x");
  EXPECT_EQ(ReadWholeFile(folder_ / "new.ini"), "x");
  EXPECT_THROW(ReplaceFileAtomically(folder_ / "missing" / "set.dat", "x"), std::system_error);
}

TEST_F(FileIoWindows, WriteReplacesTheWholeContent) {
  const auto file = folder_ / "a.mp3";
  // Without truncation the second write would leave "shortger first content".
  WritePrivateFile(file, "a longer first content");
  WritePrivateFile(file, "short");
  EXPECT_EQ(ReadWholeFile(file), "short");
  EXPECT_THROW(WritePrivateFile(folder_ / "missing" / "a.mp3", "x"), std::system_error);
}

// Written by name, as a growing file is, then put in place: the old file is
// replaced whole and no temporary is left; a missing folder names the target.
TEST_F(FileIoWindows, AReplacementTakesTheTargetsPlace) {
  const auto file = folder_ / "a.mp3";
  WriteFile(file, "old bytes, more of them");
  const std::filesystem::path temporary = CreateReplacement(file);
  // The temporary lies in the target's own folder, so PutInPlace moves it within that folder.
  EXPECT_EQ(temporary.parent_path(), folder_);
  WritePrivateFile(temporary, "new");
  PutInPlace(temporary, file);
  EXPECT_EQ(ReadWholeFile(file), "new");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);
  try {
    CreateReplacement(folder_ / "missing" / "a.mp3");
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    // The error names the target's file even though the missing part is its folder.
    EXPECT_NE(std::string(error.what()).find("a.mp3"), std::string::npos) << error.what();
  }
}

// A device is written into as it stands; a folder is no output.
TEST_F(FileIoWindows, KindOfOutputTellsFilesDevicesAndFolders) {
  WriteFile(folder_ / "a.mp3", "x");
  EXPECT_EQ(KindOfOutput(folder_ / "a.mp3"), OutputKind::File);
  // A file that does not exist yet is still a File output; a folder is Unsuitable and NUL is a
  // Stream.
  EXPECT_EQ(KindOfOutput(folder_ / "new.mp3"), OutputKind::File);
  EXPECT_EQ(KindOfOutput(folder_), OutputKind::Unsuitable);
  EXPECT_EQ(KindOfOutput("NUL"), OutputKind::Stream);
  // NUL discards what it gets, so these two calls only have to not throw.
  WriteIntoStream("NUL", OutputKind::Stream, "ID3");
  CopyIntoStream(folder_ / "a.mp3", "NUL", OutputKind::Stream);
}

}  // namespace
}  // namespace quillora
