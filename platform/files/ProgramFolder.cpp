/*
 * Finds the running executable's folder, with a trailing separator, and gives it as the program
 * folder.
 */
#include "platform/files/ProgramFolder.h"

#ifdef _WIN32
#include <windows.h>
#endif

#include <string>

namespace quillora {

std::filesystem::path ExecutableFolder() {
#ifdef _WIN32
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length equal to the buffer's size means the name was cut short, so the buffer doubles, 260
    // to 520, and the call repeats.
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  std::filesystem::path executable(buffer);
#else
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
#endif
  return executable.parent_path() / "";
}

std::filesystem::path ProgramFolder() { return ExecutableFolder(); }

}  // namespace quillora
