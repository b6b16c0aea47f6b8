#include "ui/TextFileLoading.h"

#include <optional>

#include "platform/codepage/TextDecoding.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"

namespace quillora {

std::u16string LoadTextFile(const std::filesystem::path& path) {
  // On Windows the file is opened sharing it with readers only, so a file held
  // open for writing cannot be loaded. Linux has no such mandatory lock: the
  // file is read as it stands.
  const std::string bytes = ReadWholeFile(path);
  const std::optional<std::u16string> text = DecodeText(bytes);
  if (!text) throw UserFacingError(kNoMappingMessage);
  return std::u16string(UpToNul(ToCrLf(*text)));
}

}  // namespace quillora
