// ASCII letters and digits, and comparison without regard to ASCII case: the
// names the program matches (INI sections and keys, set.dat lines, reply
// members, media types) ignore the case of A-Z only; every other character,
// Latin-1 and CJK included, must match as it is.
#pragma once

#include <algorithm>
#include <string_view>

namespace quillora {

// Unit is any character type: char, unsigned char (bytes) or char16_t.
template <typename Unit>
constexpr bool IsAsciiLetter(Unit unit) {
  return (unit >= Unit('A') && unit <= Unit('Z')) || (unit >= Unit('a') && unit <= Unit('z'));
}

template <typename Unit>
constexpr bool IsAsciiDigit(Unit unit) {
  return unit >= Unit('0') && unit <= Unit('9');
}

template <typename Unit>
constexpr bool IsAsciiAlphanumeric(Unit unit) {
  return IsAsciiLetter(unit) || IsAsciiDigit(unit);
}

// A-Z become a-z; everything else stays.
template <typename Unit>
constexpr Unit AsciiLower(Unit unit) {
  return unit >= Unit('A') && unit <= Unit('Z') ? static_cast<Unit>(unit - Unit('A') + Unit('a')) : unit;
}

namespace ascii_detail {

template <typename Unit>
constexpr bool EqualsIgnoringCase(std::basic_string_view<Unit> a, std::basic_string_view<Unit> b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](Unit x, Unit y) { return AsciiLower(x) == AsciiLower(y); });
}

}  // namespace ascii_detail

constexpr bool EqualsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return ascii_detail::EqualsIgnoringCase(a, b);
}

constexpr bool EqualsIgnoringAsciiCase(std::u16string_view a, std::u16string_view b) {
  return ascii_detail::EqualsIgnoringCase(a, b);
}

}  // namespace quillora
