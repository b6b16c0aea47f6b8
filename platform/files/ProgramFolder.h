#pragma once

#include <filesystem>
#include <string>

namespace quillora {

// The folder of the running executable, with a trailing separator: where the
// program's own modules are. Throws UserFacingError when the system does not
// tell it (no /proc).
std::filesystem::path ExecutableFolder();

// The folder of every file the program names by itself (Config.ini, set.dat,
// the temporary audio), with a trailing separator. On Windows the executable's
// folder; elsewhere as ChooseProgramFolder says for this process.
std::filesystem::path ProgramFolder();

#ifndef _WIN32
// Laid down beside the executable by the install step. An installed copy's
// folder is shared by all its users and theirs to write only through the
// package manager, so its users keep their files apart; the marker, not
// whether the folder can be written (root always can), tells the copies apart.
inline constexpr char kInstalledCopyMarker[] = "installed-copy";

// The two environment variables the choice reads, each empty when unset.
struct DataHomeVariables {
  std::string xdgDataHome;
  std::string home;
};

// A copy with the marker beside it: the user's data folder
// $XDG_DATA_HOME/quillora, or $HOME/.local/share/quillora when XDG_DATA_HOME is
// unset, empty or relative (the XDG base directory rules ignore a relative
// one); it is created, with any missing folder above it, 0700. A folder that
// cannot be created is still the answer: the writes into it then fail with
// their own messages. Throws UserFacingError when neither variable gives an
// absolute folder. Any other copy, a build or an unpacked one: the executable's
// folder.
std::filesystem::path ChooseProgramFolder(const std::filesystem::path& executableFolder,
                                          const DataHomeVariables& variables);
#endif

}  // namespace quillora
