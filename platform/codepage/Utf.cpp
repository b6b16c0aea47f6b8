#include "platform/codepage/Utf.h"

#include <utf8.h>

#include <iterator>

namespace quillora {

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  auto it = text.begin();
  while (it != text.end()) {
    char32_t unit = *it++;
    char32_t code = unit;
    if (unit >= 0xD800 && unit <= 0xDBFF && it != text.end() && *it >= 0xDC00 && *it <= 0xDFFF) {
      code = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(*it++) - 0xDC00);
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      code = 0xFFFD;
    }
    utf8::unchecked::append(code, std::back_inserter(out));
  }
  return out;
}

std::u16string FromUtf8(std::string_view bytes) {
  std::string valid;
  valid.reserve(bytes.size());
  utf8::replace_invalid(bytes.begin(), bytes.end(), std::back_inserter(valid));
  std::u16string out;
  out.reserve(valid.size());
  utf8::unchecked::utf8to16(valid.begin(), valid.end(), std::back_inserter(out));
  return out;
}

std::optional<std::u16string> FromUtf8Strict(std::string_view bytes) {
  if (utf8::find_invalid(bytes.begin(), bytes.end()) != bytes.end()) return std::nullopt;
  std::u16string out;
  out.reserve(bytes.size());
  utf8::unchecked::utf8to16(bytes.begin(), bytes.end(), std::back_inserter(out));
  return out;
}

}  // namespace quillora
