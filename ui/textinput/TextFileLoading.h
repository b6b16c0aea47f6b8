// Reading a text file for the text box.
#pragma once

#include <filesystem>
#include <streambuf>
#include <string>

#include "platform/error/UserFacingError.h"

namespace quillora {

// A text longer than kMemoCapacity, in the box's words (kMemoCapacityMessage);
// quillora-say, which has no box, tells it in its own.
class TextTooLong : public UserFacingError {
 public:
  TextTooLong();
};

// The file's text in the program's form: decoded by its byte-order mark (the
// ANSI code page without one), every line break CR LF, ending at the first NUL.
// Throws UserFacingError "Cannot open file "<path>". <reason>" when the file
// cannot be read or is not a regular file, the no-mapping error for invalid
// UTF-8 after the mark, and TextTooLong for a text longer than kMemoCapacity
// (before a byte is read when the file's size proves it).
// Decoding holds at most six bytes for each byte of the file.
// The caller compares the result with the current content and places it only
// when it differs.
std::u16string LoadTextFile(const std::filesystem::path& path);

// The text of what a stream gives (standard input) up to its end, as
// LoadTextFile makes it of a file's, with its errors but those of reading: read
// no further than a file that could fit, so a stream without end ends in
// TextTooLong.
std::u16string LoadTextStream(std::streambuf& in);

}  // namespace quillora
