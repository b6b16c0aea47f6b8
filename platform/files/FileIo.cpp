#include "platform/files/FileIo.h"

namespace quillora {

std::u16string CannotCreateFileText(const std::filesystem::path& path, const std::error_code& error) {
  return u"Cannot create file \"" + path.u16string() + u"\". " + SystemErrorText(error);
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

}  // namespace quillora
