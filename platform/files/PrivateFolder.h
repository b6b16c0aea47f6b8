// Folders only their owner may enter, as the user's data and key are kept in.
#pragma once

#include <filesystem>
#include <system_error>

namespace quillora {

// Creates the folder and each missing folder above it with mode 0700 exactly,
// whatever the umask; a folder already there is left as it is. The error of
// the first step that failed, or none when the folder is there.
std::error_code CreatePrivateFolders(const std::filesystem::path& folder);

}  // namespace quillora
