// The cleanup of the temporary audio files where it needs what only the POSIX
// side has: names that differ in case only, and symbolic links for anyone.
#include <gtest/gtest.h>

#include "tests/unit/synthesis/DeleteTempAudioTest.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

TEST_F(DeleteTempAudioTest, LeavesANameThatDiffersInTheExtensionsCase) {
  const fs::path temporary = TempAudioPath(folder_, kLetters30);
  const fs::path upperExtension = folder_ / (kLetters30 + u".MP3");
  Touch(temporary);
  Touch(upperExtension);
  DeleteTempAudio(folder_);
  EXPECT_FALSE(fs::exists(temporary));
  EXPECT_TRUE(fs::exists(upperExtension));
}

TEST_F(DeleteTempAudioTest, LeavesASymbolicLinkToAFolder) {
  const fs::path tempNamedFolder = TempAudioPath(folder_, kLetters30);
  fs::create_directory(tempNamedFolder);
  const fs::path inner = TempAudioPath(tempNamedFolder, kLetters30);
  Touch(inner);
  const fs::path linkToFolder = TempAudioPath(folder_, std::u16string(30, u'L'));
  fs::create_directory_symlink(tempNamedFolder, linkToFolder);
  DeleteTempAudio(folder_);
  EXPECT_TRUE(fs::is_symlink(linkToFolder));
  EXPECT_TRUE(fs::exists(inner));
}

}  // namespace
}  // namespace quillora
