// A failing file layer for tests, in the manner of a failing I/O device. Linking
// it links the test program with --wrap for open, read, write, fsync, close and
// rename, so every such call the code under test makes comes through here
// first, and goes on to the real call unless a fault is armed for it. The shipped code is
// tested as it is built: it carries no hook of its own.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace quillora::faults {

enum class Call { Read, Write, Fsync, Close, Rename };

struct Fault {
  Call call;
  int error;  // the errno value the failing call leaves
  // Writes only: how many bytes reach the file before the failure, so that a
  // short write can come first.
  std::size_t bytesBefore = 0;
  // When not empty, only a call on a file whose path holds this text takes
  // the fault (a rename's: the path it renames to).
  std::string inPath = {};
};

// Arms the fault for its lifetime. Only the first matching call fails, as
// Linux reports a write-back error to one fsync and then forgets it: a writer
// that retried would see the call succeed and hide the failure. Writes, flushes
// and closes count only on regular files open for writing, so that closing the
// old file after reading it, or reading a key, does not take the fault; reads
// only on regular files.
class ArmedFault {
 public:
  explicit ArmedFault(const Fault& fault);
  ~ArmedFault();
  ArmedFault(const ArmedFault&) = delete;
  ArmedFault& operator=(const ArmedFault&) = delete;

  // Whether a call has taken the fault.
  bool Hit() const;
};

// Arms, for its lifetime, the first creation of a file (an open with
// O_CREAT) whose path holds `inPath`: just before it, a symbolic link to
// `linkTo` takes that path, as another user could plant one where a temporary
// is about to be made.
class PlantedLink {
 public:
  PlantedLink(std::string inPath, std::filesystem::path linkTo);
  ~PlantedLink();
  PlantedLink(const PlantedLink&) = delete;
  PlantedLink& operator=(const PlantedLink&) = delete;

  // Where the link was planted; empty while no creation has come.
  std::filesystem::path Where() const;
};

}  // namespace quillora::faults
