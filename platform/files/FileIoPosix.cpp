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

// A draw of names that finds every one taken is no chance: something takes
// each name as it is drawn.
constexpr int kTemporaryNameDraws = 100;

struct NewTemporary {
  std::filesystem::path path;
  int fd;
};

// Makes a file under a fresh temporary name of `beside`'s, exclusively: a name
// already taken, by a file or by a symbolic link planted there, is never
// opened, and another one is drawn.
NewTemporary CreateTemporary(const std::filesystem::path& beside, mode_t mode, const std::filesystem::path& target) {
  for (int draw = 0; draw < kTemporaryNameDraws; ++draw) {
    std::filesystem::path path = NewTemporaryPath(beside);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd >= 0) return {std::move(path), fd};
    if (errno != EEXIST) throw LastError(target);
  }
  throw std::system_error(EEXIST, std::generic_category(), target.string());
}

// A new file gets its mode from the umask, as the kernel applies it to the
// temporary file; an existing one keeps its own. The umask is never set, not
// even to read it: it is the whole process's, and another thread may be
// creating a file meanwhile.
NewTemporary CreateReplacementTemporary(const std::filesystem::path& target) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) != 0) return CreateTemporary(target, 0666, target);
  // Private until it has the kept mode, which may be narrower than the umask's.
  const NewTemporary temporary = CreateTemporary(target, 0600, target);
  if (::fchmod(temporary.fd, existing.st_mode & 07777) != 0) {
    const std::system_error error = LastError(target);
    ::close(temporary.fd);
    ::unlink(temporary.path.c_str());
    throw error;
  }
  return temporary;
}

// The new temporary's path, once it is closed; gone again when closing fails.
std::filesystem::path Closed(NewTemporary temporary, const std::filesystem::path& target) {
  if (::close(temporary.fd) != 0) {
    const std::system_error error = LastError(target);
    ::unlink(temporary.path.c_str());
    throw error;
  }
  return std::move(temporary.path);
}

// The rename itself is durable once the folder is flushed.
void RenameIntoPlace(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) throw LastError(target);
  FileDescriptor folder(
      ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.Get() >= 0) ::fsync(folder.Get());
}

// Standard output is written where it stands, through a descriptor of its
// own; any other stream is opened by its name, neither made nor emptied.
int OpenStream(const std::filesystem::path& output, OutputKind kind) {
  const int fd = kind == OutputKind::StandardOutput ? ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0)
                                                    : ::open(output.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) throw LastError(output);
  return fd;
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

std::filesystem::path CreateReplacement(const std::filesystem::path& target) {
  return Closed(CreateReplacementTemporary(target), target);
}

void PutInPlace(const std::filesystem::path& temporary, const std::filesystem::path& target) {
  FileDescriptor file(::open(temporary.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
  if (file.Get() < 0 || ::fsync(file.Get()) != 0 || file.ReleaseAndClose() != 0) throw LastError(target);
  RenameIntoPlace(temporary, target);
}

std::filesystem::path CreatePrivateTemporary(const std::filesystem::path& target) {
  return Closed(CreateTemporary(std::filesystem::temp_directory_path() / target.filename(), 0600, target), target);
}

OutputKind KindOfOutput(const std::filesystem::path& path) {
  struct stat output {};
  if (::stat(path.c_str(), &output) != 0) return OutputKind::File;
  struct stat standardOutput {};
  if (::fstat(STDOUT_FILENO, &standardOutput) == 0 && output.st_dev == standardOutput.st_dev &&
      output.st_ino == standardOutput.st_ino) {
    return OutputKind::StandardOutput;
  }
  if (S_ISREG(output.st_mode)) return OutputKind::File;
  if (S_ISFIFO(output.st_mode) || S_ISCHR(output.st_mode)) return OutputKind::Stream;
  return OutputKind::Unsuitable;
}

void WriteIntoStream(const std::filesystem::path& output, OutputKind kind, std::string_view bytes) {
  FileDescriptor stream(OpenStream(output, kind));
  WriteAll(stream.Get(), bytes, output);
  if (stream.ReleaseAndClose() != 0) throw LastError(output);
}

void CopyIntoStream(const std::filesystem::path& file, const std::filesystem::path& output, OutputKind kind) {
  FileDescriptor from(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (from.Get() < 0) throw LastError(output);
  FileDescriptor stream(OpenStream(output, kind));
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(from.Get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw LastError(output);
    }
    WriteAll(stream.Get(), std::string_view(buffer, static_cast<std::size_t>(got)), output);
  }
  if (stream.ReleaseAndClose() != 0) throw LastError(output);
}

void ReplaceFileAtomically(const std::filesystem::path& path, std::string_view bytes) {
  if (IsReadOnly(path)) throw std::system_error(EACCES, std::generic_category(), path.string());
  RemoveLeftoverTemporaries(path);
  const NewTemporary temporary = CreateReplacementTemporary(path);
  FileDescriptor file(temporary.fd);
  try {
    WriteAll(file.Get(), bytes, path);
    if (::fsync(file.Get()) != 0 || file.ReleaseAndClose() != 0) throw LastError(path);
    RenameIntoPlace(temporary.path, path);
  } catch (...) {
    ::unlink(temporary.path.c_str());
    throw;
  }
}

}  // namespace quillora
