// Where the key of the user running the program is kept.
#pragma once

#include <filesystem>

namespace quillora {

// Under the home folder of the user's account (on Windows, the user's local
// application data). Throws UserFacingError when the account has none.
std::filesystem::path UserKeyFile();

}  // namespace quillora
