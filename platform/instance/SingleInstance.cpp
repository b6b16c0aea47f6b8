#include "platform/instance/SingleInstance.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/error/UserFacingError.h"

namespace quillora {

#ifdef _WIN32

InstanceClaim ClaimSingleInstance(std::u16string_view name) {
  const std::wstring wide(name.begin(), name.end());
  HANDLE mutex = CreateMutexW(nullptr, TRUE, wide.c_str());
  if (mutex == nullptr) {
    const std::error_code error(static_cast<int>(GetLastError()), std::system_category());
    throw UserFacingError(u"The single-instance mutex cannot be created. " + FromUtf8(error.message()));
  }
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return InstanceClaim::AlreadyRunning;
  }
  return InstanceClaim::First;  // the handle stays open until the process ends
}

#else

namespace {

std::u16string ErrorText(int error) { return FromUtf8(std::error_code(error, std::generic_category()).message()); }

[[noreturn]] void ThrowCannotOpen(const char16_t* what, const std::filesystem::path& path, int error) {
  throw UserFacingError(u"Cannot open " + std::u16string(what) + u" \"" + path.u16string() + u"\". " +
                        ErrorText(error));
}

}  // namespace

std::filesystem::path UserRuntimeFolder() {
  const std::string uid = std::to_string(::getuid());
  std::filesystem::path runtime = "/run/user/" + uid;
  struct stat status {};
  if (::stat(runtime.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
      ::access(runtime.c_str(), W_OK) == 0) {
    return runtime;
  }
  std::filesystem::path fallback = "/tmp/quillora-" + uid;
  if (::mkdir(fallback.c_str(), 0700) == 0) {
    // Ours, just made: 0700 exactly, whatever the umask took away.
    if (::chmod(fallback.c_str(), 0700) != 0) ThrowCannotOpen(u"folder", fallback, errno);
  } else if (errno != EEXIST) {
    throw UserFacingError(u"Cannot create folder \"" + fallback.u16string() + u"\". " + ErrorText(errno));
  }
  // Someone else's folder of that name, or one others may enter, is not ours
  // to trust: whoever can write there can hold the lock in our stead.
  if (::lstat(fallback.c_str(), &status) != 0) ThrowCannotOpen(u"folder", fallback, errno);
  if (!S_ISDIR(status.st_mode) || status.st_uid != ::getuid() || (status.st_mode & 07777) != 0700) {
    throw UserFacingError(u"The folder \"" + fallback.u16string() +
                          u"\" must belong to the user and be open to the user alone (mode 0700)");
  }
  return fallback;
}

InstanceClaim ClaimSingleInstanceIn(const std::filesystem::path& folder, std::u16string_view name) {
  const std::filesystem::path lockFile = folder / std::filesystem::path(std::u16string(name) + u".lock");
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) ThrowCannotOpen(u"file", lockFile, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return InstanceClaim::AlreadyRunning;
    ThrowCannotOpen(u"file", lockFile, error);
  }
  return InstanceClaim::First;  // fd stays open: the kernel drops the lock when the process ends
}

InstanceClaim ClaimSingleInstance(std::u16string_view name) { return ClaimSingleInstanceIn(UserRuntimeFolder(), name); }

#endif

}  // namespace quillora
