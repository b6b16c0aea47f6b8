#include <pwd.h>
#include <unistd.h>

#include <vector>

#include "platform/error/UserFacingError.h"
#include "platform/protect/UserKeyFile.h"

namespace quillora {

std::filesystem::path UserKeyFile() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr || found->pw_dir[0] == '\0') {
    throw UserFacingError(u"The home folder of the user cannot be found");
  }
  return std::filesystem::path(found->pw_dir) / ".local" / "share" / "quillora" / "protect.key";
}

}  // namespace quillora
