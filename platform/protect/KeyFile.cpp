#include "platform/protect/KeyFile.h"

#include <fcntl.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <system_error>

#include "platform/error/UserFacingError.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileIo.h"
#include "platform/files/PrivateFolder.h"

namespace quillora::protect {

namespace {

std::u16string ErrorText(int error) { return SystemErrorText(std::error_code(error, std::generic_category())); }

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& keyFile, int error) {
  throw UserFacingError(u"Cannot create file \"" + keyFile.u16string() + u"\". " + ErrorText(error));
}

// Reasons of our own besides errno values: a file that is not exactly one key
// long, and a key or folder that others could have read or replaced.
constexpr int kNotAKey = -1;
constexpr int kFileNotPrivate = -2;
constexpr int kFolderNotPrivate = -3;

std::u16string ReasonText(int error) {
  switch (error) {
    case kNotAKey: return u"The file holds no key";
    case kFileNotPrivate:
      return u"The file must belong to the user and be readable and writable by the user alone (mode 0600)";
    case kFolderNotPrivate: return u"Its folder must belong to the user and be open to the user alone (mode 0700)";
    default: return ErrorText(error);
  }
}

bool IsPrivate(const struct stat& status, mode_t kind, mode_t mode) {
  return (status.st_mode & S_IFMT) == kind && status.st_uid == ::geteuid() && (status.st_mode & 07777) == mode;
}

// 0 when the key's folder is the user's alone, else an errno value (ENOENT
// when there is none) or kFolderNotPrivate.
int CheckKeyFolder(const std::filesystem::path& keyFile) {
  const std::filesystem::path folder = keyFile.parent_path().empty() ? "." : keyFile.parent_path();
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0) return errno;
  if (!S_ISDIR(status.st_mode)) return ENOTDIR;
  return IsPrivate(status, S_IFDIR, 0700) ? 0 : kFolderNotPrivate;
}

// 0 on success, else an errno value or one of the reasons above. A symbolic
// link in the key's place is refused (ELOOP): it could lead to anyone's file.
// Only a regular file is read, as any file is: a FIFO or a device fails at once
// (EINVAL, a folder EISDIR) instead of waiting for a writer.
int ReadKeyInto(const std::filesystem::path& keyFile, Key& key) {
  if (const int error = CheckKeyFolder(keyFile)) return error;
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  FileDescriptor file(::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (file.Get() < 0) return errno;
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) return errno;
  if (S_ISDIR(status.st_mode)) return EISDIR;
  if (!S_ISREG(status.st_mode)) return EINVAL;
  if (!IsPrivate(status, S_IFREG, 0600)) return kFileNotPrivate;
  // One byte more than a key is asked for, to tell a longer file from a key.
  unsigned char buffer[sizeof(Key) + 1];
  std::size_t done = 0;
  while (done < sizeof buffer) {
    const ssize_t got = ::read(file.Get(), buffer + done, sizeof buffer - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  if (done != key.size()) return kNotAKey;
  std::copy(buffer, buffer + key.size(), key.begin());
  return 0;
}

[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& keyFile, int error) {
  throw UserFacingError(u"Cannot open file \"" + keyFile.u16string() + u"\". " + ReasonText(error));
}

void MakeKeyFolder(const std::filesystem::path& keyFile) {
  if (keyFile.parent_path().empty()) return;
  if (const std::error_code error = CreatePrivateFolders(keyFile.parent_path())) {
    ThrowCannotCreate(keyFile, error.value());
  }
}

// 0 on success, else an errno value.
int WriteKey(int fd, const Key& key) {
  std::size_t done = 0;
  while (done < key.size()) {
    const ssize_t written = ::write(fd, key.data() + done, key.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    done += static_cast<std::size_t>(written);
  }
  if (::fchmod(fd, 0600) != 0 || ::fsync(fd) != 0) return errno;
  return 0;
}

// The key is written whole to a draft file of its own, then linked under the
// key file's name: no reader ever sees half a key, and of two processes
// creating it at once the first link wins and the other finds it there.
void PublishNewKey(const std::filesystem::path& keyFile) {
  Key key{};
  if (RAND_bytes(key.data(), static_cast<int>(key.size())) != 1) ThrowCannotCreate(keyFile, EIO);
  std::random_device entropy;
  // Appended to, not inserted before: GCC 12 at -O3 takes `"." + name` for an
  // overlapping copy (a false -Wrestrict).
  const std::filesystem::path draft =
      keyFile.parent_path() / (std::string(1, '.').append(keyFile.filename().string()) + "." +
                               std::to_string(::getpid()) + "." + std::to_string(entropy()));
  int error = 0;
  {
    FileDescriptor file(::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.Get() < 0) ThrowCannotCreate(keyFile, errno);
    error = WriteKey(file.Get(), key);
  }
  if (error == 0 && ::link(draft.c_str(), keyFile.c_str()) != 0 && errno != EEXIST) error = errno;
  ::unlink(draft.c_str());
  if (error != 0) ThrowCannotCreate(keyFile, error);
  // The new name is durable once the folder is flushed; a key lost to a crash
  // would take every value protected under it along.
  FileDescriptor folder(
      ::open(keyFile.parent_path().empty() ? "." : keyFile.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() < 0 || ::fsync(folder.Get()) != 0) ThrowCannotCreate(keyFile, errno);
}

}  // namespace

std::optional<Key> ReadKey(const std::filesystem::path& keyFile) {
  Key key{};
  const int error = ReadKeyInto(keyFile, key);
  if (error == ENOENT) return std::nullopt;
  if (error != 0) ThrowCannotOpen(keyFile, error);
  return key;
}

Key ReadOrCreateKey(const std::filesystem::path& keyFile) {
  Key key{};
  int error = ReadKeyInto(keyFile, key);
  if (error == ENOENT) {
    MakeKeyFolder(keyFile);
    PublishNewKey(keyFile);
    error = ReadKeyInto(keyFile, key);
  }
  // A key file that cannot be used is left alone: replacing it would lose
  // every value protected under it.
  if (error != 0) ThrowCannotOpen(keyFile, error);
  return key;
}

}  // namespace quillora::protect
