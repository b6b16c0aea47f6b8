#include "platform/files/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include <utility>

#include "platform/files/FileDescriptor.h"
#include "platform/files/ReadUpToLimit.h"
#include "platform/files/SaveTemporaries.h"

namespace quillora {

namespace {

std::system_error LastError(const std::filesystem::path& path) {
  return std::system_error(errno, std::generic_category(), path.string());
}

// Writes everything or throws; a short write is retried.
void WriteAll(int fd, std::string_view bytes, const std::filesystem::path& path) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      throw LastError(path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

std::u16string SystemErrorText(const std::error_code& error) { return FromUtf8(error.message()); }

bool IsReadOnly(const std::filesystem::path& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return false;
  return (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0;
}

std::string ReadWholeFile(const std::filesystem::path& path, std::uintmax_t sizeLimit) {
  const auto fail = [&path](int error) {
    throw UserFacingError(u"Cannot open file \"" + path.u16string() + u"\". " +
                          SystemErrorText(std::error_code(error, std::generic_category())));
  };
  // Without O_NONBLOCK, opening a FIFO waits for a writer.
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (file.Get() < 0) fail(errno);
  struct stat status {};
  if (::fstat(file.Get(), &status) != 0) fail(errno);
  if (S_ISDIR(status.st_mode)) fail(EISDIR);
  if (!S_ISREG(status.st_mode)) fail(EINVAL);
  const auto readChunk = [&](char* buffer, std::size_t capacity) {
    for (;;) {
      const ssize_t got = ::read(file.Get(), buffer, capacity);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) fail(errno);
    }
  };
  const auto sizeNow = [&]() -> std::uintmax_t {
    return ::fstat(file.Get(), &status) == 0 ? static_cast<std::uintmax_t>(status.st_size) : 0;
  };
  return ReadUpToLimit(path, static_cast<std::uintmax_t>(status.st_size), sizeLimit, readChunk, sizeNow);
}

GrowingFile::GrowingFile(const std::filesystem::path& path)
    : path_(path), handle_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
  if (handle_ < 0) throw LastError(path);
}

GrowingFile::~GrowingFile() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

void GrowingFile::Append(std::string_view bytes) { WriteAll(static_cast<int>(handle_), bytes, path_); }

void GrowingFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::pwrite(static_cast<int>(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    if (written < 0) {
      if (errno == EINTR) continue;
      throw LastError(path_);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
    offset += static_cast<std::uint64_t>(written);
  }
}

void GrowingFile::Close() {
  const int result = ::close(static_cast<int>(std::exchange(handle_, -1)));
  if (result != 0) throw LastError(path_);
}

void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  // A new file gets its mode from the umask, as the kernel applies it to the
  // temporary file; an existing one keeps its own. The umask is never set, not
  // even to read it: it is the whole process's, and another thread may be
  // creating a file meanwhile.
  std::optional<mode_t> keptMode;
  struct stat existing {};
  if (::stat(path.c_str(), &existing) == 0) {
    if (IsReadOnly(path)) throw std::system_error(EACCES, std::generic_category(), path.string());
    keptMode = existing.st_mode & 07777;
  }

  RemoveLeftoverTemporaries(path);
  const std::filesystem::path temporary = NewTemporaryPath(path);
  // Private until it has the kept mode, which may be narrower than the umask's.
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, keptMode ? 0600 : 0666));
  if (file.Get() < 0) throw LastError(path);
  try {
    WriteAll(file.Get(), bytes, path);
    if ((keptMode && ::fchmod(file.Get(), *keptMode) != 0) || ::fsync(file.Get()) != 0) throw LastError(path);
    if (file.ReleaseAndClose() != 0) throw LastError(path);
    if (::rename(temporary.c_str(), path.c_str()) != 0) throw LastError(path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // The rename itself is durable once the folder is flushed.
  FileDescriptor folder(
      ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
}

}  // namespace quillora
