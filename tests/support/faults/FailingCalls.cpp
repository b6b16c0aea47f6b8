#include "tests/support/faults/FailingCalls.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <optional>

// The real calls, as the linker's --wrap names them.
extern "C" {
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

std::optional<Armed> armed;

bool IsFileOpenForWriting(int fd) {
  struct stat status {};
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY && ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
}

// Whether the armed fault is for this call and has not been taken yet.
bool Targets(Call call) { return armed && !armed->hit && armed->fault.call == call; }

bool TargetsFile(Call call, int fd) { return Targets(call) && IsFileOpenForWriting(fd); }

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

ArmedFault::ArmedFault(const Fault& fault) { armed = Armed{fault, fault.bytesBefore}; }

ArmedFault::~ArmedFault() { armed.reset(); }

bool ArmedFault::Hit() const { return armed->hit; }

// The wrappers the linker puts in place of the real calls.
extern "C" {

ssize_t __wrap_read(int fd, void* buffer, size_t count) {
  return Targets(Call::Read) && IsFile(fd) ? Fail() : __real_read(fd, buffer, count);
}

ssize_t __wrap_write(int fd, const void* buffer, size_t count) {
  if (!TargetsFile(Call::Write, fd)) return __real_write(fd, buffer, count);
  if (armed->bytesLeft == 0) return Fail();
  const ssize_t written = __real_write(fd, buffer, std::min(count, armed->bytesLeft));
  if (written > 0) armed->bytesLeft -= static_cast<std::size_t>(written);
  return written;
}

int __wrap_fsync(int fd) { return TargetsFile(Call::Fsync, fd) ? Fail() : __real_fsync(fd); }

// As on Linux, a close that reports an error has closed the file all the same.
int __wrap_close(int fd) {
  if (!TargetsFile(Call::Close, fd)) return __real_close(fd);
  __real_close(fd);
  return Fail();
}

int __wrap_rename(const char* from, const char* to) { return Targets(Call::Rename) ? Fail() : __real_rename(from, to); }

}  // extern "C"

}  // namespace quillora::faults
