#include "platform/profile/ProfileFile.h"

#include <stdexcept>
#include <system_error>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/profile/ProfileText.h"

namespace quillora {

namespace {

// The byte forms a profile file keeps across a write. Windows knows only the
// UTF-16 LE mark; the UTF-8 mark is understood here as well, so that a file an
// editor saved that way reads as the user sees it.
enum class ProfileForm { Ansi, Utf8WithMark, Utf16Le };

struct ProfileFileText {
  std::u16string text;
  ProfileForm form;
};

ProfileFileText DecodeProfile(std::string_view bytes) {
  const ByteOrderMark mark = DetectByteOrderMark(bytes);
  switch (mark.encoding) {
    case TextEncoding::Utf16Le:
      return {DecodeUtf16(bytes.substr(mark.length), TextEncoding::Utf16Le), ProfileForm::Utf16Le};
    case TextEncoding::Utf8:
      return {FromUtf8(bytes.substr(mark.length)), ProfileForm::Utf8WithMark};
    case TextEncoding::Utf16Be:  // Windows reads this mark as ANSI text, and so do we
    case TextEncoding::Ansi:
      break;
  }
  return {DecodeAnsi(bytes), ProfileForm::Ansi};
}

std::string EncodeProfile(std::u16string_view text, ProfileForm form) {
  switch (form) {
    case ProfileForm::Utf16Le:
      return "\xFF\xFE" + EncodeUtf16Le(text);
    case ProfileForm::Utf8WithMark:
      return "\xEF\xBB\xBF" + ToUtf8(text);
    case ProfileForm::Ansi:
      break;
  }
  return EncodeAnsi(text);
}

// The bytes of a file the program creates: the ANSI code page, no mark. Where
// that code page cannot hold the text (a Western Windows and the section
// "参数"), UTF-16 LE with its mark instead, rather than names lost to "??".
std::string EncodeNewProfile(std::u16string_view text) {
  return AnsiCanHold(text) ? EncodeAnsi(text) : EncodeProfile(text, ProfileForm::Utf16Le);
}

bool Exists(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
}

}  // namespace

std::u16string ReadProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key) {
  std::string bytes;
  try {
    bytes = ReadWholeFile(file);
  } catch (const UserFacingError&) {
    return {};
  }
  return ReadProfileValue(DecodeProfile(bytes).text, section, key);
}

void WriteProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value) {
  try {
    std::string bytes;
    if (Exists(file)) {
      const ProfileFileText existing = DecodeProfile(ReadWholeFile(file));
      bytes = EncodeProfile(WithProfileValue(existing.text, section, key, value), existing.form);
    } else {
      bytes = EncodeNewProfile(WithProfileValue({}, section, key, value));
    }
    ReplaceFileAtomically(file, bytes);
  } catch (const std::runtime_error&) {
    // A UserFacingError from reading the file or a std::system_error from
    // replacing it: either way the user is told the file stayed as it was.
    throw UserFacingError(u"Unable to write to " + file.u16string());
  }
}

}  // namespace quillora
