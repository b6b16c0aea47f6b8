#pragma once

#include <filesystem>

namespace quillora {

// The folder of the running executable, with a trailing separator. Every file
// the program names by itself lies there.
std::filesystem::path ProgramFolder();

}  // namespace quillora
