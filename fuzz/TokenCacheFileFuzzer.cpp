// Any bytes as set.dat: LoadTokenCache returns, or throws UserFacingError, and
// nothing else; it never makes a key file.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fuzz/FuzzSupport.h"
#include "platform/error/UserFacingError.h"
#include "platform/protect/UserTextProtector.h"
#include "tests/support/clock/ScriptedClock.h"
#include "token/TokenCache.h"

namespace quillora::fuzz {
namespace {

namespace fs = std::filesystem;

// One program folder for the whole run, removed at exit.
const fs::path& ProgramFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "quillora-fuzz-XXXXXX").string();
    Require(::mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    std::atexit([] { fs::remove_all(ProgramFolder()); });
    return fs::path(pattern);
  }();
  return folder;
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  const fs::path& folder = ProgramFolder();
  std::ofstream(folder / "set.dat", std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  // No key file: every protected token reads as empty, and none is created.
  const UserTextProtector protector(folder / "absent" / "key");
  try {
    LoadTokenCache(folder, ScriptedClock(), protector);
  } catch (const UserFacingError&) {
    // A file that cannot be decoded, or a "time" that is no integer.
  }
  Require(!fs::exists(folder / "absent"), "loading creates no key file");
  return 0;
}
