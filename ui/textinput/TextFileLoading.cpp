#include "ui/textinput/TextFileLoading.h"

#include <cstdint>
#include <optional>

#include "platform/codepage/TextDecoding.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/files/ReadUpToLimit.h"
#include "ui/textinput/MemoCapacity.h"

namespace quillora {

namespace {

// Every form a text file can take gives at least one unit of text for each
// four bytes after its mark of at most three (GB18030's longest sequence
// gives one), and line breaks only add units: a larger file cannot fit,
// whatever it holds.
constexpr std::uintmax_t kLargestFittingFile = 4 * std::uintmax_t{kMemoCapacity} + 3;

std::string ReadTextFile(const std::filesystem::path& path) {
  try {
    // On Windows the file is opened sharing it with readers only, so a file
    // held open for writing cannot be loaded. Linux has no such mandatory
    // lock: the file is read as it stands.
    return ReadWholeFile(path, kLargestFittingFile);
  } catch (const FileTooLarge&) {
    throw TextTooLong();
  }
}

std::string ReadTextStream(std::streambuf& in) {
  const auto readChunk = [&in](char* buffer, std::size_t size) {
    return static_cast<std::size_t>(in.sgetn(buffer, static_cast<std::streamsize>(size)));
  };
  try {
    // A stream has no name and no size: only the limit's failure is told.
    return ReadUpToLimit("-", 0, kLargestFittingFile, readChunk, [] { return std::uintmax_t{0}; });
  } catch (const FileTooLarge&) {
    throw TextTooLong();
  }
}

std::u16string TextOfFileBytes(std::string bytes) {
  std::optional<std::u16string> decoded = DecodeText(bytes);
  if (!decoded) throw UserFacingError(kNoMappingMessage);
  // The file's bytes are gone before the line breaks are widened.
  std::string().swap(bytes);
  std::u16string text = ToCrLf(*std::move(decoded));
  // The box is handed the whole text and keeps what comes before the first NUL.
  if (text.size() > kMemoCapacity) throw TextTooLong();
  text.resize(UpToNul(text).size());
  return text;
}

}  // namespace

TextTooLong::TextTooLong() : UserFacingError(kMemoCapacityMessage) {}

std::u16string LoadTextFile(const std::filesystem::path& path) { return TextOfFileBytes(ReadTextFile(path)); }

std::u16string LoadTextStream(std::streambuf& in) { return TextOfFileBytes(ReadTextStream(in)); }

}  // namespace quillora
