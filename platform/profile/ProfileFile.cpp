#include "platform/profile/ProfileFile.h"

#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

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

// Where one line lies, in the decoded text and in the file's bytes: its start,
// the end of its text before the break, and the start of the next line.
struct LineSpan {
  std::size_t begin, end, next;
};

// A profile file's text with a map back to its bytes. Without a UTF-16 mark
// each line is decoded on its own, so that one line in another encoding (a
// stray byte, a line pasted from elsewhere) garbles no other; and a write
// splices new bytes in at line boundaries, so every line it does not touch
// keeps its bytes exactly.
struct ProfileFileText {
  std::string bytes;
  ProfileForm form;
  std::size_t markLength;
  std::u16string text;
  std::vector<std::pair<LineSpan, LineSpan>> lines;  // units, bytes; 8-bit forms only

  // The byte offset of a unit offset that lies on a line boundary.
  std::size_t ByteOffset(std::size_t unit) const {
    if (form == ProfileForm::Utf16Le) return markLength + 2 * unit;  // an odd last byte stays after the text
    for (const auto& [units, spanBytes] : lines) {
      if (unit == units.begin) return spanBytes.begin;
      if (unit == units.end) return spanBytes.end;
    }
    return bytes.size();  // the end of the text
  }

  // The bytes of the line that begins at that unit offset.
  std::string_view LineBytes(std::size_t unit) const {
    for (const auto& [units, spanBytes] : lines) {
      if (unit == units.begin) return std::string_view(bytes).substr(spanBytes.begin, spanBytes.end - spanBytes.begin);
    }
    return {};
  }

  std::string Encode(std::u16string_view replacement, std::optional<std::size_t> sectionHeader) const {
    switch (form) {
      case ProfileForm::Utf16Le:
        return EncodeUtf16Le(replacement);
      case ProfileForm::Utf8WithMark:
        return ToUtf8(replacement);
      case ProfileForm::Ansi:
        break;
    }
    // Written as the section's header line is, else as the whole file reads.
    return EncodeAnsiLike(replacement, sectionHeader ? LineBytes(*sectionHeader)
                                                     : std::string_view(bytes).substr(markLength));
  }
};

// Decodes an 8-bit file a line at a time. CR and LF are single bytes in UTF-8,
// GB18030 and every ANSI code page, never part of a longer character.
void DecodeLines(ProfileFileText& file) {
  const std::string_view bytes(file.bytes);
  std::size_t start = file.markLength;
  while (start < bytes.size()) {
    std::size_t end = bytes.find_first_of("\r\n", start);
    if (end == std::string_view::npos) end = bytes.size();
    std::size_t next = end;
    if (next < bytes.size()) next += bytes.substr(next).starts_with("\r\n") ? 2 : 1;
    const std::string_view content = bytes.substr(start, end - start);
    const std::size_t unitBegin = file.text.size();
    file.text += file.form == ProfileForm::Utf8WithMark ? FromUtf8(content) : DecodeAnsi(content);
    const std::size_t unitEnd = file.text.size();
    for (char unit : bytes.substr(end, next - end)) file.text.push_back(static_cast<char16_t>(unit));
    file.lines.push_back({{unitBegin, unitEnd, file.text.size()}, {start, end, next}});
    start = next;
  }
}

ProfileFileText DecodeProfile(std::string bytes) {
  const ByteOrderMark mark = DetectByteOrderMark(bytes);
  ProfileFileText file{std::move(bytes), ProfileForm::Ansi, mark.length, {}, {}};
  switch (mark.encoding) {
    case TextEncoding::Utf16Le:
      file.form = ProfileForm::Utf16Le;
      file.text = DecodeUtf16(std::string_view(file.bytes).substr(mark.length), TextEncoding::Utf16Le);
      return file;
    case TextEncoding::Utf8:
      file.form = ProfileForm::Utf8WithMark;
      break;
    case TextEncoding::Utf16Be:  // Windows reads this mark as ANSI text, and so do we
      file.markLength = 0;
      break;
    case TextEncoding::Ansi:
      break;
  }
  DecodeLines(file);
  return file;
}

// The file's bytes with key set to value; only the bytes of the edit change.
std::string EditedBytes(const ProfileFileText& file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view value) {
  const ProfileEdit edit = PlanProfileValue(file.text, section, key, value);
  const std::size_t begin = file.ByteOffset(edit.begin);
  const std::size_t end = file.ByteOffset(edit.end);
  return file.bytes.substr(0, begin) + file.Encode(edit.replacement, edit.sectionHeader) + file.bytes.substr(end);
}

// The bytes of a file the program creates: the ANSI code page, no mark. Where
// that code page cannot hold the text (a Western Windows and the section
// "参数"), UTF-16 LE with its mark instead, rather than names lost to "??".
std::string EncodeNewProfile(std::u16string_view text) {
  return AnsiCanHold(text) ? EncodeAnsi(text) : "\xFF\xFE" + EncodeUtf16Le(text);
}

bool Exists(const std::filesystem::path& file) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::symlink_status(file, ignored));
}

}  // namespace

std::u16string ReadProfileText(const std::filesystem::path& file) {
  return DecodeProfile(ReadWholeFile(file, kMaxProfileFileSize)).text;
}

std::u16string ReadProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key) {
  try {
    return ReadProfileValue(ReadProfileText(file), section, key);
  } catch (const UserFacingError&) {
    return {};
  }
}

void WriteProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value) {
  try {
    std::string bytes;
    if (const std::filesystem::path saved = SavedFile(file); Exists(saved)) {
      bytes = EditedBytes(DecodeProfile(ReadWholeFile(saved, kMaxProfileFileSize)), section, key, value);
    } else {
      bytes = EncodeNewProfile(WithProfileValue({}, section, key, value));
    }
    ReplaceFileAtomically(file, bytes);
  } catch (const FileTooLarge&) {
    // In its own words, which name the size; the file was not touched.
    throw;
  } catch (const std::runtime_error&) {
    // A UserFacingError from reading the file or a std::system_error from
    // replacing it: either way the user is told the file stayed as it was.
    throw UserFacingError(u"Unable to write to " + file.u16string());
  }
}

}  // namespace quillora
