// Failing Win32 calls for tests under Wine, as FailingCalls.h has failing POSIX
// ones. Linking it links the test program with --wrap for the import slots of the
// calls below, so every such call the code under test makes comes through here
// first, and goes on to the real call unless a fault is armed for it. The
// shipped code is tested as it is built: it carries no hook of its own.
#pragma once

#include <windows.h>

#include <filesystem>

namespace quillora::faults {

enum class Win32Call { ReplaceFile, MoveFileEx, CryptUnprotectData };

struct Win32Fault {
  Win32Call call;
  DWORD error;  // what GetLastError gives after the failing call
  // MoveFileEx only: when not empty, only a move to this path fails.
  std::filesystem::path to = {};
};

// Arms the fault for its lifetime; faults of different calls can be armed at
// once. Only the first matching call fails. A failing ReplaceFileW leaves the
// files as Microsoft documents for its error: with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT the replaced file is gone, with
// ERROR_UNABLE_TO_MOVE_REPLACEMENT_2 it lives on under another name only; the
// replacement keeps its name. Any other error leaves both as they were.
class ArmedWin32Fault {
 public:
  explicit ArmedWin32Fault(const Win32Fault& fault);
  ~ArmedWin32Fault();
  ArmedWin32Fault(const ArmedWin32Fault&) = delete;
  ArmedWin32Fault& operator=(const ArmedWin32Fault&) = delete;

  // Whether a call has taken the fault.
  bool Hit() const;

 private:
  Win32Call call_;
};

}  // namespace quillora::faults
