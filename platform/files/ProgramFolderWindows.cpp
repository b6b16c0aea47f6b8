/*
 * Gives the running executable's folder, with a trailing separator, as the program folder on
 * Windows.
 */
#include "platform/files/ProgramFolder.h"

#include <windows.h>

#include <string>

namespace quillora {

std::filesystem::path ExecutableFolder() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    // A length equal to the size means a cut-short name: the buffer doubles and the call repeats.
    if (length < buffer.size()) {
      buffer.resize(length);
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  return std::filesystem::path(buffer).parent_path() / "";
}

std::filesystem::path ProgramFolder() { return ExecutableFolder(); }

}  // namespace quillora
