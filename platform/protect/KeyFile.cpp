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

// A file that is not exactly one key long.
constexpr int kNotAKey = -1;

// 0 on success, else an errno value or kNotAKey.
int ReadKeyInto(const std::filesystem::path& keyFile, Key& key) {
  FileDescriptor file(::open(keyFile.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.get() < 0) return errno;
  // One byte more than a key is asked for, to tell a longer file from a key.
  unsigned char buffer[sizeof(Key) + 1];
  std::size_t done = 0;
  while (done < sizeof buffer) {
    const ssize_t got = ::read(file.get(), buffer + done, sizeof buffer - done);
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
  // Appended to, not inserted before: see ReplaceFileAtomically.
  const std::filesystem::path draft =
      keyFile.parent_path() / (std::string(1, '.').append(keyFile.filename().string()) + "." +
                               std::to_string(::getpid()) + "." + std::to_string(entropy()));
  int error = 0;
  {
    FileDescriptor file(::open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (file.get() < 0) ThrowCannotCreate(keyFile, errno);
    error = WriteKey(file.get(), key);
  }
  if (error == 0 && ::link(draft.c_str(), keyFile.c_str()) != 0 && errno != EEXIST) error = errno;
  ::unlink(draft.c_str());
  if (error != 0) ThrowCannotCreate(keyFile, error);
}

}  // namespace

std::optional<Key> ReadKey(const std::filesystem::path& keyFile) {
  Key key{};
  if (ReadKeyInto(keyFile, key) != 0) return std::nullopt;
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
  if (error == 0) return key;
  // A key file that cannot be used is left alone: replacing it would lose
  // every value protected under it.
  throw UserFacingError(u"Cannot open file \"" + keyFile.u16string() + u"\". " +
                      (error == kNotAKey ? std::u16string(u"The file holds no key") : ErrorText(error)));
}

}  // namespace quillora::protect
