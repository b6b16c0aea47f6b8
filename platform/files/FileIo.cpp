/*
 * Holds the platform-independent parts of file handling: the too-large and cannot-create messages,
 * the regular-file test, a private whole-file write through GrowingFile, and the choice of which
 * file holds the last save.
 */
#include "platform/files/FileIo.h"

#include "platform/codepage/Utf.h"
#include "platform/files/SaveTemporaries.h"

namespace quillora {

FileTooLarge::FileTooLarge(const std::filesystem::path& path, std::uintmax_t size)
    : UserFacingError(u"Cannot open file \"" + path.u16string() + u"\". File too large (" +
                      FromUtf8(std::to_string(size)) + u" bytes)") {}

std::u16string CannotCreateFileText(const std::filesystem::path& path, const std::error_code& error) {
  return u"Cannot create file \"" + path.u16string() + u"\". " + SystemErrorText(error);
}

bool IsFile(const std::filesystem::path& path) {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path, ignored);
}

void WritePrivateFile(const std::filesystem::path& path, std::string_view bytes) {
  GrowingFile file(path);
  file.Append(bytes);
  // Closed explicitly so that a late write error throws; the destructor would close quietly.
  file.Close();
}

std::filesystem::path SavedFile(const std::filesystem::path& target) {
  std::error_code ignored;
  // symlink_status counts even a dangling symbolic link as the target existing.
  if (std::filesystem::exists(std::filesystem::symlink_status(target, ignored))) return target;
  return NewestWholeTemporary(target).value_or(target);
}

}  // namespace quillora
