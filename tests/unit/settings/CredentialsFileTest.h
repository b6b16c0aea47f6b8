// The program folder and key of the credentials tests, portable and POSIX.
#pragma once

#include <filesystem>
#include <string>

#include "platform/files/FileIo.h"
#include "platform/protect/UserTextProtector.h"
#include "settings/Credentials.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {

class CredentialsFileTest : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    programFolder_ = folder_ / "program" / "";  // ends in a separator, as the program's does
    config_ = programFolder_ / "Config.ini";
    std::filesystem::create_directories(programFolder_);
  }

  std::string ConfigText() const { return ReadWholeFile(config_); }
  UserTextProtector Protector() const { return UserTextProtector(folder_ / "user" / "key"); }

  std::filesystem::path programFolder_;
  std::filesystem::path config_;
};

}  // namespace quillora
