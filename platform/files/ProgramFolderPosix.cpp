/*
 * Chooses the program folder on systems other than Windows: the executable's folder, read from
 * /proc/self/exe, unless an installed-copy marker file sits beside it, in which case a private
 * folder under the user's data home is created and returned. Only ProgramFolder reads the
 * environment; ChooseProgramFolder takes both variables as an argument.
 */
#include "platform/files/ProgramFolder.h"

#include <cstdlib>

#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/files/PrivateFolder.h"

namespace quillora {

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::filesystem::path DataHome(const DataHomeVariables& variables) {
  // XDG_DATA_HOME is used only when absolute; an empty or relative value falls through to HOME, so
  // "data" with HOME /home/a gives /home/a/.local/share.
  if (const std::filesystem::path xdg(variables.xdgDataHome); xdg.is_absolute()) return xdg;
  if (const std::filesystem::path home(variables.home); home.is_absolute()) return home / ".local" / "share";
  throw UserFacingError(u"The home folder of the user cannot be found");
}

}  // namespace

std::filesystem::path ExecutableFolder() {
  std::error_code error;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    throw UserFacingError(u"The folder of the program cannot be found: \"/proc/self/exe\" cannot be read. " +
                          SystemErrorText(error));
  }
  return executable.parent_path() / "";
}

std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder,
                                          const DataHomeVariables& variables) {
  std::error_code ignored;  // a marker that cannot be looked at is not there
  if (!std::filesystem::is_regular_file(executableFolder / kInstalledCopyMarker, ignored)) return executableFolder;
  const std::filesystem::path folder = DataHome(variables) / "quillora";
  CreatePrivateFolders(folder);  // a failure shows at the first write into it
  return folder / "";
}

std::filesystem::path ProgramFolder() {
  return ChooseProgramFolder(ExecutableFolder(), {Variable("XDG_DATA_HOME"), Variable("HOME")});
}

}  // namespace quillora
