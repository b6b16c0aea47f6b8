// Hexadecimal digits: read in either case, written in upper case, as the
// escapes of the request encodings must be.
#pragma once

#include <string>

namespace quillora {

// The value of a hexadecimal digit of either case; -1 for any other unit.
// Unit is any character type.
template <typename Unit>
constexpr int HexDigitValue(Unit unit) {
  if (unit >= Unit('0') && unit <= Unit('9')) return static_cast<int>(unit - Unit('0'));
  if (unit >= Unit('a') && unit <= Unit('f')) return static_cast<int>(unit - Unit('a')) + 10;
  if (unit >= Unit('A') && unit <= Unit('F')) return static_cast<int>(unit - Unit('A')) + 10;
  return -1;
}

// Appends the byte as two upper-case hexadecimal digits.
inline void AppendUpperHex(std::string& out, unsigned char byte) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0x0F];
}

}  // namespace quillora
