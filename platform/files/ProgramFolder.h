#pragma once

#include <filesystem>

namespace quillora {

// The folder of the running executable, with a trailing separator: where the
// program's own modules are.
std::filesystem::path ExecutableFolder();

// The folder of every file the program names by itself, with a trailing
// separator: the executable's folder.
std::filesystem::path ProgramFolder();

}  // namespace quillora
