// INI files read and written by the Windows profile rules (see ProfileText.h),
// in the byte form the file already has.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillora {

// The value of key in section; empty when the file is missing or unreadable.
std::u16string ReadProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key);

// Sets key in section to value, creating the file when it is missing. The file
// is replaced whole or not at all and keeps its encoding and permissions.
// Throws UserFacingError "Unable to write to <file>" on any failure (missing
// folder, read-only or unreadable file, full disk).
void WriteProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value);

}  // namespace quillora
