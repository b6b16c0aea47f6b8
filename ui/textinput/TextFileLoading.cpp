#include "ui/textinput/TextFileLoading.h"

#include <cstdint>
#include <optional>

#include "platform/codepage/TextDecoding.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "ui/textinput/MemoCapacity.h"

namespace quillora {

namespace {

// Every form a text file can take gives at least one unit of text for each
// four bytes after its mark of at most three (GB18030's longest sequence
// gives one), and line breaks only add units: a larger file cannot fit,
// whatever it holds.
constexpr std::uintmax_t kLargestFittingFile = 4 * std::uintmax_t{kMemoCapacity} + 3;

std::u16string DecodeTextFile(const std::filesystem::path& path) {
  std::string bytes;
  try {
    // On Windows the file is opened sharing it with readers only, so a file
    // held open for writing cannot be loaded. Linux has no such mandatory
    // lock: the file is read as it stands.
    bytes = ReadWholeFile(path, kLargestFittingFile);
  } catch (const FileTooLarge&) {
    throw UserFacingError(kMemoCapacityMessage);
  }
  std::optional<std::u16string> text = DecodeText(bytes);
  if (!text) throw UserFacingError(kNoMappingMessage);
  return *std::move(text);
}

}  // namespace

std::u16string LoadTextFile(const std::filesystem::path& path) {
  // The file's bytes are gone before the line breaks are widened.
  std::u16string text = ToCrLf(DecodeTextFile(path));
  // The box is handed the whole text and keeps what comes before the first NUL.
  if (text.size() > kMemoCapacity) throw UserFacingError(kMemoCapacityMessage);
  text.resize(UpToNul(text).size());
  return text;
}

}  // namespace quillora
