#include "platform/files/FileIo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <utility>

#include "platform/error/UserFacingError.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

using FileIo = ScratchFolderTest;

TEST_F(FileIo, ReplaceKeepsPermissionsAndLeavesNoTemporaryFile) {
  const fs::path file = folder_ / "set.dat";
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0640);
  ReplaceFileAtomically(file, "new content");
  EXPECT_EQ(ReadWholeFile(file), "new content");
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);
}

TEST_F(FileIo, ReplaceClearsTheLeftoversOfAKilledSave) {
  const fs::path file = folder_ / "set.dat";
  WriteFile(folder_ / ".set.dat.12345.tmp", "half of a save");
  WriteFile(folder_ / ".Config.ini.6789.tmp", "another file's");
  for (const char* leftover : {".set.dat.12345.tmp", ".Config.ini.6789.tmp"}) {
    BackDate(folder_ / leftover, std::chrono::minutes(2));
  }
  ReplaceFileAtomically(file, "new");
  EXPECT_FALSE(fs::exists(folder_ / ".set.dat.12345.tmp"));
  EXPECT_TRUE(fs::exists(folder_ / ".Config.ini.6789.tmp"));
  EXPECT_EQ(ReadWholeFile(file), "new");
}

mode_t ModeOf(const fs::path& file) {
  struct stat status {};
  EXPECT_EQ(::stat(file.c_str(), &status), 0);
  return status.st_mode & 07777;
}

// New files get their mode from the umask, which is read, never set (it is the
// whole process's); the temporary audio is the user's alone whatever the umask.
TEST_F(FileIo, NewFilesTakeTheUmaskAndPrivateOnesAre0600) {
  for (const auto& [umask, replaced] : {std::pair<mode_t, mode_t>{027, 0640}, {0, 0666}, {077, 0600}}) {
    const mode_t previous = ::umask(umask);
    ReplaceFileAtomically(folder_ / "Config.ini", "x");
    WritePrivateFile(folder_ / "audio.mp3", "ID3");
    EXPECT_EQ(::umask(previous), umask);
    EXPECT_EQ(ModeOf(folder_ / "Config.ini"), replaced) << std::oct << umask;
    EXPECT_EQ(ModeOf(folder_ / "audio.mp3"), 0600u) << std::oct << umask;
    fs::remove(folder_ / "Config.ini");
    fs::remove(folder_ / "audio.mp3");
  }
}

TEST_F(FileIo, ReplaceRefusesAReadOnlyFileAndKeepsIt) {
  const fs::path file = folder_ / "Config.ini";
  WriteFile(file, "old");
  ::chmod(file.c_str(), 0444);
  EXPECT_TRUE(IsReadOnly(file));
  EXPECT_THROW(ReplaceFileAtomically(file, "new"), std::system_error);
  EXPECT_EQ(ReadWholeFile(file), "old");
}

TEST_F(FileIo, ReplaceIntoAMissingFolderFails) {
  EXPECT_THROW(ReplaceFileAtomically(folder_ / "missing" / "set.dat", "x"), std::system_error);
}

TEST_F(FileIo, WriteFailureNamesThePathAndTheReason) {
  const fs::path file = folder_ / "missing" / "a.mp3";
  try {
    WritePrivateFile(file, "x");
    FAIL() << "no error";
  } catch (const std::system_error& error) {
    EXPECT_EQ(CannotCreateFileText(file, error.code()),
              u"Cannot create file \"" + file.u16string() + u"\". No such file or directory");
  }
}

TEST_F(FileIo, ReadFailureNamesThePathAndTheReason) {
  const fs::path file = folder_ / "none.txt";
  try {
    ReadWholeFile(file);
    FAIL() << "no error";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), u"Cannot open file \"" + file.u16string() + u"\". No such file or directory");
  }
}

TEST_F(FileIo, IsFileIgnoresFolders) {
  fs::create_directory(folder_ / "set.dat");
  EXPECT_FALSE(IsFile(folder_ / "set.dat"));
  WriteFile(folder_ / "a", "");
  EXPECT_TRUE(IsFile(folder_ / "a"));
}

}  // namespace
}  // namespace quillora
