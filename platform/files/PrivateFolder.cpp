#include "platform/files/PrivateFolder.h"

#include <sys/stat.h>

#include <cerrno>

namespace quillora {

namespace {

std::error_code LastError() { return {errno, std::generic_category()}; }

// None for a folder, else why the path is none.
std::error_code FolderError(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return LastError();
  return S_ISDIR(status.st_mode) ? std::error_code() : std::make_error_code(std::errc::not_a_directory);
}

}  // namespace

std::error_code CreatePrivateFolders(const std::filesystem::path& folder) {
  const std::error_code found = FolderError(folder);
  if (found != std::errc::no_such_file_or_directory) return found;
  const std::filesystem::path above = folder.parent_path();
  if (!above.empty() && above != folder) {
    if (const std::error_code error = CreatePrivateFolders(above)) return error;
  }
  if (::mkdir(folder.c_str(), 0700) != 0) {
    // Another process may have made it in the meantime.
    return errno == EEXIST ? FolderError(folder) : LastError();
  }
  // mkdir's mode is narrowed by the umask, never widened; 0700 is meant exactly.
  if (::chmod(folder.c_str(), 0700) != 0) return LastError();
  return {};
}

}  // namespace quillora
