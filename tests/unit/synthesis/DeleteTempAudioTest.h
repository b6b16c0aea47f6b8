// The folder of the temporary audio cleanup tests, portable and POSIX.
#pragma once

#include <filesystem>
#include <string>

#include "synthesis/TempAudio.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {

inline const std::u16string kLetters30 = u"AbCdEfGhIjKlMnOpQrStUvWxYzAbCd";

class DeleteTempAudioTest : public ScratchFolderTest {
 protected:
  static void Touch(const std::filesystem::path& file) { WriteFile(file, "ID3"); }
};

}  // namespace quillora
