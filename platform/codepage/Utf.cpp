#include "platform/codepage/Utf.h"

#include <utf8.h>

#include <iterator>

namespace quillora {

std::size_t CharacterUnits(std::u16string_view text, std::size_t at) {
  const bool pair = at + 1 < text.size() && IsHighSurrogate(text[at]) && IsLowSurrogate(text[at + 1]);
  return pair ? 2 : 1;
}

std::string ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  auto it = text.begin();
  while (it != text.end()) {
    char32_t unit = *it++;
    char32_t code = unit;
    if (IsHighSurrogate(unit) && it != text.end() && IsLowSurrogate(*it)) {
      code = 0x10000 + ((unit - 0xD800) << 10) + (static_cast<char32_t>(*it++) - 0xDC00);
    } else if (IsSurrogate(unit)) {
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
  // Checked and converted in one pass, written in place (never more units
  // than bytes): a file of several megabytes is read this way.
  std::u16string out(bytes.size(), u'\0');
  char16_t* to = out.data();
  const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = from + bytes.size();
  while (from != end) {
    const unsigned char lead = *from;
    if (lead < 0x80) {
      *to++ = lead;
      ++from;
      continue;
    }
    // The second byte's range rules out overlong forms, surrogates and code
    // points past U+10FFFF (RFC 3629); the bytes after it are 80..BF.
    std::ptrdiff_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      code = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      code = lead & 0x0Fu;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      code = lead & 0x07u;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return std::nullopt;
    }
    if (end - from < length || from[1] < low || from[1] > high) return std::nullopt;
    for (std::ptrdiff_t index = 1; index < length; ++index) {
      if (index > 1 && (from[index] & 0xC0u) != 0x80u) return std::nullopt;
      code = (code << 6) | (from[index] & 0x3Fu);
    }
    from += length;
    if (code >= 0x10000) {
      code -= 0x10000;
      *to++ = static_cast<char16_t>(0xD800 + (code >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
      *to++ = static_cast<char16_t>(code);
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

}  // namespace quillora
