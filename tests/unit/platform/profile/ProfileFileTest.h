// The folder and Config.ini of the profile file tests, portable and POSIX.
#pragma once

#include <filesystem>

#include "tests/support/files/ScratchFolder.h"

namespace quillora {

class ProfileFileTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    file_ = folder_ / "Config.ini";
  }

  std::filesystem::path file_;
};

}  // namespace quillora
