// Config.ini read while the read fails, as a failing disk or a network file
// system fails it (EIO): the load says why, and a later save writes neither
// key, so that the stored values outlive the failed read.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/protect/UserTextProtector.h"
#include "settings/Credentials.h"
#include "tests/support/faults/FailingCalls.h"
#include "tests/support/files/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using faults::ArmedFault;
using faults::Call;

using ReadFault = ScratchFolderTest;

TEST_F(ReadFault, ConfigThatCouldNotBeReadKeepsItsValuesThroughASave) {
  const fs::path program = folder_ / "program";
  fs::create_directories(program);
  // The key is made before the fault is armed: only the file's read fails.
  const UserTextProtector protector(folder_ / "home" / "key");
  SaveCredentials(program, {u"a1", u"s1"}, protector);
  const fs::path file = ConfigFilePath(program);
  const std::string before = ReadWholeFile(file);

  std::optional<Credentials> loaded;
  {
    const ArmedFault armed({Call::Read, EIO});
    loaded = LoadCredentials(program, protector);
    EXPECT_TRUE(armed.Hit()) << "the load never read the file";
  }
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->appId, u"");
  EXPECT_EQ(loaded->secretKey, u"");

  try {
    SaveCredentials(program, *loaded, protector);
    ADD_FAILURE() << "the save went through";
  } catch (const UserFacingError& error) {
    EXPECT_EQ(error.message(), u"Cannot open file \"" + file.u16string() + u"\". Input/output error");
  }
  EXPECT_EQ(ReadWholeFile(file), before);
}

}  // namespace
}  // namespace quillora
