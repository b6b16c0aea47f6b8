// Reading a text file for the text box.
#pragma once

#include <filesystem>
#include <string>

namespace quillora {

// The file's text in the program's form: decoded by its byte-order mark (the
// ANSI code page without one), every line break CR LF, ending at the first NUL.
// Throws UserFacingError "Cannot open file "<path>". <reason>" when the file
// cannot be read or is not a regular file, the no-mapping error for invalid
// UTF-8 after the mark, and kMemoCapacityMessage for a text longer than
// kMemoCapacity (before a byte is read when the file's size proves it).
// Decoding holds at most six bytes for each byte of the file.
// The caller compares the result with the current content and places it only
// when it differs.
std::u16string LoadTextFile(const std::filesystem::path& path);

// The text of a file's bytes, as LoadTextFile makes it of a file's; throws its
// errors but those of reading.
std::u16string TextOfFileBytes(std::string bytes);

}  // namespace quillora
