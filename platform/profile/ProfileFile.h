// INI files read and written by the Windows profile rules (see ProfileText.h),
// in the byte form the file already has.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace quillora {

// A real profile file is a few hundred bytes; a larger one than this is neither
// read nor written, so that a huge or sparse file costs no memory.
inline constexpr std::uintmax_t kMaxProfileFileSize = 1 << 20;

// The file's text, for ReadProfileValue (ProfileText.h). Throws UserFacingError
// "Cannot open file "<file>". <reason>" when it cannot be read (missing
// included), FileTooLarge when it is larger than kMaxProfileFileSize.
std::u16string ReadProfileText(const std::filesystem::path& file);

// The value of key in section; empty when the file is missing, unreadable or
// too large.
std::u16string ReadProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key);

// Sets key in section to value, creating the file when it is missing. The file
// is replaced whole or not at all and keeps its encoding and permissions.
// Throws FileTooLarge, touching nothing, for a file larger than
// kMaxProfileFileSize; UserFacingError "Unable to write to <file>" on any other
// failure (missing folder, read-only or unreadable file, full disk).
void WriteProfileString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view value);

}  // namespace quillora
