/*
 * Routes each wrapped file call through one armed fault and one planted link, kept in file-scope
 * optionals that ArmedFault and PlantedLink fill and clear. A wrapper first asks whether the fault
 * targets its call and file. If it does, the wrapper fails with the armed errno and marks the
 * fault hit, so every later call goes on to its __real_ function.
 */
#include "tests/support/faults/FailingCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <optional>
#include <string>

// The real calls, as the linker's --wrap names them.
extern "C" {
int __real_open(const char* path, int flags, ...);
ssize_t __real_read(int fd, void* buffer, size_t count);
ssize_t __real_write(int fd, const void* buffer, size_t count);
int __real_fsync(int fd);
int __real_close(int fd);
int __real_rename(const char* from, const char* to);
}

namespace quillora::faults {

namespace {

struct Armed {
  Fault fault;
  std::size_t bytesLeft;
  bool hit = false;
};

// Empty while no ArmedFault lives; every predicate checks it before use, except InPath, which
// callers reach only after Targets has succeeded.
std::optional<Armed> armed;

struct Planting {
  std::string inPath;
  std::filesystem::path linkTo;
  std::filesystem::path where;
};

std::optional<Planting> planting;

// The path a descriptor has open, as the system names it.
std::string PathOf(int fd) {
  char path[4096];
  // readlink writes no terminator, so the returned length bounds the string; a failure gives an
  // empty path, which matches only an empty inPath.
  const ssize_t length = ::readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), path, sizeof path);
  return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string();
}

bool InPath(const std::string& path) {
  return armed->fault.inPath.empty() || path.find(armed->fault.inPath) != std::string::npos;
}

bool IsFileOpenForWriting(int fd) {
  struct stat status {};
  const int flags = ::fcntl(fd, F_GETFL);
  // O_ACCMODE isolates the access mode, so both O_WRONLY and O_RDWR count as writing.
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the armed fault is for this call and has not been taken yet.
bool Targets(Call call) { return armed && !armed->hit && armed->fault.call == call; }

bool TargetsFile(Call call, int fd) { return Targets(call) && IsFileOpenForWriting(fd) && InPath(PathOf(fd)); }

bool IsFile(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

int Fail() {
  armed->hit = true;
  errno = armed->fault.error;
  return -1;
}

}  // namespace

// bytesLeft starts from bytesBefore; with 0, the first targeted write fails outright.
ArmedFault::ArmedFault(const Fault& fault) { armed = Armed{fault, fault.bytesBefore}; }

ArmedFault::~ArmedFault() { armed.reset(); }

bool ArmedFault::Hit() const { return armed->hit; }

PlantedLink::PlantedLink(std::string inPath, std::filesystem::path linkTo) {
  planting = Planting{std::move(inPath), std::move(linkTo), {}};
}

PlantedLink::~PlantedLink() { planting.reset(); }

std::filesystem::path PlantedLink::Where() const { return planting->where; }

// The wrappers the linker puts in place of the real calls.
extern "C" {

int __wrap_open(const char* path, int flags, ...) {
  mode_t mode = 0;
  // The mode argument is only passed with O_CREAT or O_TMPFILE; O_TMPFILE is compared whole
  // because it includes the O_DIRECTORY bit.
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list arguments;
    va_start(arguments, flags);
    mode = static_cast<mode_t>(va_arg(arguments, int));
    va_end(arguments);
  }
  // An empty where limits planting to the first matching creation; if symlink fails, where is
  // cleared again so the next creation tries anew.
  if (planting && planting->where.empty() && (flags & O_CREAT) != 0 &&
      std::string_view(path).find(planting->inPath) != std::string_view::npos) {
    planting->where = path;
    if (::symlink(planting->linkTo.c_str(), path) != 0) planting->where.clear();
  }
  return __real_open(path, flags, mode);
}

ssize_t __wrap_read(int fd, void* buffer, size_t count) {
  return Targets(Call::Read) && IsFile(fd) ? Fail() : __real_read(fd, buffer, count);
}

ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
  if (!TargetsFile(Call::Write, fd)) return __real_write(fd, buffer, count);
  // Example: with bytesBefore 10, a 16-byte write passes 10 bytes as a short write and leaves
  // bytesLeft at 0, so the next write fails.
  if (armed->bytesLeft == 0) return Fail();
  const ssize_t written = __real_write(fd, buffer, std::min(count, armed->bytesLeft));
  if (written > 0) armed->bytesLeft -= static_cast<std::size_t>(written);
  return written;
}

int __wrap_fsync(int fd) { return TargetsFile(Call::Fsync, fd) ? Fail() : __real_fsync(fd); }

// As on Linux, a close that reports an error has closed the file all the same.
int __wrap_close(int fd) {
  if (!TargetsFile(Call::Close, fd)) return __real_close(fd);
  // The real close runs first, so the descriptor is released before the error is reported.
  __real_close(fd);
  return Fail();
}

int __wrap_rename(const char* from, const char* to) {
  return Targets(Call::Rename) && InPath(to) ? Fail() : __real_rename(from, to);
}

}  // extern "C"

}  // namespace quillora::faults
