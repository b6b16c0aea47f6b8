#include "platform/instance/SingleInstance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <string>

namespace quillora {

#ifdef _WIN32

InstanceClaim ClaimSingleInstance(std::u16string_view name) {
  const std::wstring wide(name.begin(), name.end());
  HANDLE mutex = CreateMutexW(nullptr, TRUE, wide.c_str());
  if (mutex == nullptr) return InstanceClaim::Failed;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return InstanceClaim::AlreadyRunning;
  }
  return InstanceClaim::First;  // the handle stays open until the process ends
}

#else

std::filesystem::path UserRuntimeFolder() {
  const std::string uid = std::to_string(::getuid());
  std::filesystem::path runtime = "/run/user/" + uid;
  struct stat status {};
  if (::stat(runtime.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
      ::access(runtime.c_str(), W_OK) == 0) {
    return runtime;
  }
  std::filesystem::path fallback = "/tmp/quillora-" + uid;
  ::mkdir(fallback.c_str(), 0700);
  // Someone else's folder of that name, or one others may write, is not ours to trust.
  if (::lstat(fallback.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || status.st_uid != ::getuid() ||
      (status.st_mode & 0077) != 0) {
    return {};
  }
  return fallback;
}

InstanceClaim ClaimSingleInstanceIn(const std::filesystem::path& folder, std::u16string_view name) {
  if (folder.empty()) return InstanceClaim::Failed;
  const std::filesystem::path lockFile = folder / std::filesystem::path(std::u16string(name) + u".lock");
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return InstanceClaim::Failed;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? InstanceClaim::AlreadyRunning : InstanceClaim::Failed;
  }
  return InstanceClaim::First;  // fd stays open: the kernel drops the lock when the process ends
}

InstanceClaim ClaimSingleInstance(std::u16string_view name) {
  return ClaimSingleInstanceIn(UserRuntimeFolder(), name);
}

#endif

}  // namespace quillora
