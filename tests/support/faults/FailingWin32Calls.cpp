#include "tests/support/faults/FailingWin32Calls.h"

// after windows.h, which they build on
#include <dpapi.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// mingw-w64 calls an imported function through its import slot, __imp_<name>:
// the linker's --wrap points the code at the slots here instead, and names the
// real ones __real___imp_<name>.
extern "C" {
extern decltype(&ReplaceFileW) __real___imp_ReplaceFileW;
extern decltype(&MoveFileExW) __real___imp_MoveFileExW;
extern decltype(&CryptUnprotectData) __real___imp_CryptUnprotectData;
}

namespace quillora::faults {

namespace {

struct Armed {
  Win32Fault fault;
  bool hit = false;
};

std::array<std::optional<Armed>, 3> armed;

std::optional<Armed>& Slot(Win32Call call) { return armed[static_cast<std::size_t>(call)]; }

// Whether the armed fault is for this call (and this destination) and has not
// been taken yet; if so, it is taken.
bool Takes(Win32Call call, LPCWSTR to = nullptr) {
  std::optional<Armed>& armedFault = Slot(call);
  if (!armedFault || armedFault->hit) return false;
  if (!armedFault->fault.to.empty() && (to == nullptr || armedFault->fault.to != std::filesystem::path(to))) {
    return false;
  }
  armedFault->hit = true;
  return true;
}

BOOL Fail(Win32Call call) {
  SetLastError(Slot(call)->fault.error);
  return FALSE;
}

BOOL WINAPI FailingReplaceFileW(LPCWSTR replaced, LPCWSTR replacement, LPCWSTR backup, DWORD flags, LPVOID exclude,
                                LPVOID reserved) {
  if (!Takes(Win32Call::ReplaceFile)) {
    return __real___imp_ReplaceFileW(replaced, replacement, backup, flags, exclude, reserved);
  }
  const DWORD error = Slot(Win32Call::ReplaceFile)->fault.error;
  if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
    DeleteFileW(replaced);
  } else if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT_2) {
    MoveFileW(replaced, (std::wstring(replaced) + L"~RF0001.TMP").c_str());
  }
  return Fail(Win32Call::ReplaceFile);
}

BOOL WINAPI FailingMoveFileExW(LPCWSTR from, LPCWSTR to, DWORD flags) {
  return Takes(Win32Call::MoveFileEx, to) ? Fail(Win32Call::MoveFileEx) : __real___imp_MoveFileExW(from, to, flags);
}

BOOL WINAPI FailingCryptUnprotectData(DATA_BLOB* in, LPWSTR* description, DATA_BLOB* entropy, PVOID reserved,
                                      CRYPTPROTECT_PROMPTSTRUCT* prompt, DWORD flags, DATA_BLOB* out) {
  if (Takes(Win32Call::CryptUnprotectData)) return Fail(Win32Call::CryptUnprotectData);
  return __real___imp_CryptUnprotectData(in, description, entropy, reserved, prompt, flags, out);
}

}  // namespace

ArmedWin32Fault::ArmedWin32Fault(const Win32Fault& fault) : call_(fault.call) { Slot(call_) = Armed{fault}; }

ArmedWin32Fault::~ArmedWin32Fault() { Slot(call_).reset(); }

bool ArmedWin32Fault::Hit() const { return Slot(call_)->hit; }

}  // namespace quillora::faults

// The slots the linker puts in place of the real ones.
extern "C" {
decltype(&ReplaceFileW) __wrap___imp_ReplaceFileW = &quillora::faults::FailingReplaceFileW;
decltype(&MoveFileExW) __wrap___imp_MoveFileExW = &quillora::faults::FailingMoveFileExW;
decltype(&CryptUnprotectData) __wrap___imp_CryptUnprotectData = &quillora::faults::FailingCryptUnprotectData;
}
