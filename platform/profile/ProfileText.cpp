#include "platform/profile/ProfileText.h"

#include <optional>

#include "platform/codepage/TextDecoding.h"
#include "platform/text/Ascii.h"

namespace quillora {

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\v'; }

std::u16string_view Trim(std::u16string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

std::u16string_view Unquoted(std::u16string_view value) {
  if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Offsets of one line in the text.
struct Line {
  std::size_t begin;  // its first unit
  std::size_t end;    // where its line break starts
  std::size_t next;   // after its line break; equals end on a last line without one
};

Line LineAt(std::u16string_view text, std::u16string_view line) {
  const auto begin = static_cast<std::size_t>(line.data() - text.data());
  const std::size_t end = begin + line.size();
  std::size_t next = end;
  if (next < text.size()) next += text.substr(next).starts_with(u"\r\n") ? 2 : 1;
  return {begin, end, next};
}

// What the text holds of one key.
struct Location {
  std::optional<Line> header;       // the line of the key's section
  std::optional<Line> lastKeyLine;  // the section's last key line, when the key is missing
  std::optional<Line> keyLine;
  std::u16string_view keyName;  // as the file spells it
  std::u16string_view value;    // blanks removed, quotes kept
};

// Comment lines (";") and blank lines belong to no key. Any other line of a
// section is a key line, its name before the first "=", its value after it.
Location Locate(std::u16string_view text, std::u16string_view section, std::u16string_view key) {
  Location found;
  for (std::u16string_view lineText : SplitLines(text)) {
    const std::u16string_view content = Trim(lineText);
    if (content.empty() || content.front() == u';') continue;
    if (content.front() == u'[') {
      // A later section of the same name is never read, as on Windows.
      if (found.header) break;
      const std::size_t close = content.find(u']');
      const std::u16string_view name = content.substr(1, close == std::u16string_view::npos ? close : close - 1);
      if (EqualsIgnoringAsciiCase(Trim(name), section)) found.header = LineAt(text, lineText);
      continue;
    }
    if (!found.header) continue;
    const std::size_t equals = content.find(u'=');
    const std::u16string_view name = Trim(content.substr(0, equals));
    if (EqualsIgnoringAsciiCase(name, key)) {
      found.keyLine = LineAt(text, lineText);
      found.keyName = name;
      if (equals != std::u16string_view::npos) found.value = Trim(content.substr(equals + 1));
      return found;
    }
    found.lastKeyLine = LineAt(text, lineText);
  }
  return found;
}

}  // namespace

std::u16string ReadProfileValue(std::u16string_view iniText, std::u16string_view section, std::u16string_view key) {
  const Location found = Locate(iniText, section, key);
  return std::u16string(Unquoted(found.value).substr(0, kMaxProfileValueLength));
}

// Where Windows puts what is new: a new key right after the last key line of
// its section, so blank lines and comments that lead into the next section stay
// with it; a new section at the very end as "[section]" CR LF "key=value" CR LF,
// after a CR LF when the file does not end with a line break. A file that does
// not exist yet is the empty text.
ProfileEdit PlanProfileValue(std::u16string_view iniText, std::u16string_view section, std::u16string_view key,
                             std::u16string_view value) {
  const Location found = Locate(iniText, section, key);
  std::optional<std::size_t> header;
  if (found.header) header = found.header->begin;
  if (found.keyLine) {
    return {found.keyLine->begin, found.keyLine->end, std::u16string(found.keyName) + u'=' + std::u16string(value),
            header};
  }
  const std::u16string entry = std::u16string(key) + u'=' + std::u16string(value) + u"\r\n";
  if (found.header) {
    const Line& after = found.lastKeyLine ? *found.lastKeyLine : *found.header;
    return {after.next, after.next, after.next == after.end ? u"\r\n" + entry : entry, header};
  }
  const bool endsInBreak = iniText.empty() || iniText.back() == u'\r' || iniText.back() == u'\n';
  return {iniText.size(), iniText.size(),
          (endsInBreak ? u"" : u"\r\n") + (u'[' + std::u16string(section) + u"]\r\n") + entry, header};
}

std::u16string WithProfileValue(std::u16string_view iniText, std::u16string_view section, std::u16string_view key,
                                std::u16string_view value) {
  const ProfileEdit edit = PlanProfileValue(iniText, section, key, value);
  std::u16string text(iniText);
  text.replace(edit.begin, edit.end - edit.begin, edit.replacement);
  return text;
}

}  // namespace quillora
