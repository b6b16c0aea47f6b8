#include "platform/profile/ProfileFile.h"

#include <optional>
#include <stdexcept>
#include <system_error>
#include <utility>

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

// Where one line lies, in the decoded text or in the file's bytes: its start,
// the end of its text before the break, and the start of the next line.
struct LineSpan {
  std::size_t begin, end, next;
};

// A profile file's text and its bytes. A write splices new bytes in at line
// boundaries, so every line it does not touch keeps its bytes exactly; where a
// boundary lies in the bytes is found by walking the lines again rather than
// kept for every line, which a file of a million line breaks would make larger
// than the file.
struct ProfileFileText {
  std::string bytes;
  ProfileForm form;
  std::size_t markLength;
  std::u16string text;

  // Walks the lines of an 8-bit file, decoding each on its own so that one
  // line in another encoding (a stray byte, a line pasted from elsewhere)
  // garbles no other: visit(text, units, bytes) is given each line's decoded
  // text and where it lies, and ends the walk by returning false. CR and LF are
  // single bytes in UTF-8, GB18030 and every ANSI code page, never part of a
  // longer character.
  template <class Visit>
  void ForEachLine(Visit&& visit) const {
    const std::string_view all(bytes);
    std::size_t start = markLength;
    std::size_t unit = 0;
    while (start < all.size()) {
      std::size_t end = all.find_first_of("\r\n", start);
      if (end == std::string_view::npos) end = all.size();
      std::size_t next = end;
      if (next < all.size()) next += all.substr(next).starts_with("\r\n") ? 2 : 1;
      const std::string_view content = all.substr(start, end - start);
      // Nothing to decode on a blank line, of which a damaged file may hold a million.
      std::u16string line;
      if (!content.empty()) line = form == ProfileForm::Utf8WithMark ? FromUtf8(content) : DecodeAnsi(content);
      const LineSpan units{unit, unit + line.size(), unit + line.size() + (next - end)};
      if (!visit(line, units, LineSpan{start, end, next})) return;
      unit = units.next;
      start = next;
    }
  }

  // The byte offset of a unit offset that lies on a line boundary.
  std::size_t ByteOffset(std::size_t unit) const {
    if (form == ProfileForm::Utf16Le) return markLength + 2 * unit;  // an odd last byte stays after the text
    std::size_t offset = bytes.size();                               // the end of the text
    ForEachLine([&](const std::u16string&, const LineSpan& units, const LineSpan& spanBytes) {
      if (unit == units.begin) offset = spanBytes.begin;
      if (unit == units.end) offset = spanBytes.end;
      return unit > units.end;
    });
    return offset;
  }

  // The bytes of the line that begins at that unit offset.
  std::string_view LineBytes(std::size_t unit) const {
    std::string_view line;
    ForEachLine([&](const std::u16string&, const LineSpan& units, const LineSpan& spanBytes) {
      if (unit == units.begin) line = std::string_view(bytes).substr(spanBytes.begin, spanBytes.end - spanBytes.begin);
      return unit > units.begin;
    });
    return line;
  }

  std::string Encode(std::u16string_view replacement, std::optional<std::size_t> sectionHeader) const {
    switch (form) {
      case ProfileForm::Utf16Le: return EncodeUtf16Le(replacement);
      case ProfileForm::Utf8WithMark: return ToUtf8(replacement);
      case ProfileForm::Ansi: break;
    }
    // Written as the section's header line is, else as the whole file reads.
    return EncodeAnsiLike(replacement,
                          sectionHeader ? LineBytes(*sectionHeader) : std::string_view(bytes).substr(markLength));
  }
};

// Decodes an 8-bit file a line at a time. No line's text is longer in units
// than its bytes, so the text is reserved once.
void DecodeLines(ProfileFileText& file) {
  file.text.reserve(file.bytes.size() - file.markLength);
  file.ForEachLine([&file](const std::u16string& text, const LineSpan&, const LineSpan& spanBytes) {
    file.text += text;
    for (std::size_t i = spanBytes.end; i < spanBytes.next; ++i) {
      file.text.push_back(static_cast<char16_t>(file.bytes[i]));
    }
    return true;
  });
}

ProfileFileText DecodeProfile(std::string bytes) {
  const ByteOrderMark mark = DetectByteOrderMark(bytes);
  ProfileFileText file{std::move(bytes), ProfileForm::Ansi, mark.length, {}};
  switch (mark.encoding) {
    case TextEncoding::Utf16Le:
      file.form = ProfileForm::Utf16Le;
      file.text = DecodeUtf16(std::string_view(file.bytes).substr(mark.length), TextEncoding::Utf16Le);
      return file;
    case TextEncoding::Utf8: file.form = ProfileForm::Utf8WithMark; break;
    case TextEncoding::Utf16Be:  // Windows reads this mark as ANSI text, and so do we
      file.markLength = 0;
      break;
    case TextEncoding::Ansi: break;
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

void WriteProfileString(const std::filesystem::path& file, std::u16string_view section, std::u16string_view key,
                        std::u16string_view value) {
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
