#include <windows.h>
// after windows.h, which it builds on
#include <shlobj.h>

#include <memory>

#include "platform/error/UserFacingError.h"
#include "platform/protect/UserKeyFile.h"

namespace quillora {

std::filesystem::path UserKeyFile() {
  wchar_t* folder = nullptr;
  const HRESULT found = SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &folder);
  const std::unique_ptr<wchar_t, decltype(&CoTaskMemFree)> owned(folder, &CoTaskMemFree);
  if (FAILED(found)) throw UserFacingError(u"The home folder of the user cannot be found");
  return std::filesystem::path(folder) / "quillora" / "protect.key";
}

}  // namespace quillora
