// The INI rules of the Windows profile functions (GetPrivateProfileStringW,
// WritePrivateProfileStringW), applied to the text of a file, so that every
// system reads and writes the program's INI files alike.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// The read buffer of the profile functions holds 2048 characters with the
// terminator.
inline constexpr std::size_t kMaxProfileValueLength = 2047;

// The value of key in section, empty when either is missing. Section and key
// names match without regard to ASCII letter case; blanks around names and
// values are ignored; one pair of enclosing double or single quotes is
// dropped; the value is cut at kMaxProfileValueLength UTF-16 units. Only the
// first section of a name and its first key of a name count.
std::u16string ReadProfileValue(std::u16string_view iniText, std::u16string_view section, std::u16string_view key);

// What setting a key changes in a text: the units [begin, end) give way to the
// replacement. Both ends lie on line boundaries (the start of a line, the end of
// its text before the break, or the end of the whole text), so a file can make
// the change to its bytes without decoding any other line again.
struct ProfileEdit {
  std::size_t begin;
  std::size_t end;
  std::u16string replacement;
  std::optional<std::size_t> sectionHeader;  // where the key's section header line begins, when there is one
};

ProfileEdit PlanProfileValue(std::u16string_view iniText, std::u16string_view section, std::u16string_view key,
                             std::u16string_view value);

// The text with key in section set to value, written "key=value". An existing
// key line is rewritten in place; a missing key goes after the last key line
// of its section; a missing section is appended at the end. Every other line
// keeps its text and line break; added lines end in CR LF.
std::u16string WithProfileValue(std::u16string_view iniText, std::u16string_view section, std::u16string_view key,
                                std::u16string_view value);

}  // namespace quillora
