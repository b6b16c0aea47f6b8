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

namespace {

// A multi-byte sequence's length and the range of its second byte, by its
// first: the range rules out overlong forms, surrogates and code points past
// U+10FFFF (RFC 3629); the bytes after the second are 80..BF. Length 0 for a
// byte that begins none.
struct Utf8Lead {
  std::ptrdiff_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  char32_t bits = 0;
};

Utf8Lead LeadOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF, lead & 0x1Fu};
  if (lead >= 0xE0 && lead <= 0xEF) {
    return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF), lead & 0x0Fu};
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF), lead & 0x07u};
  }
  return {};
}

bool IsTrail(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

}  // namespace

std::optional<std::u16string> FromUtf8Strict(std::string_view bytes) {
  // Checked and converted in one pass, written in place (never more units
  // than bytes): a file of several megabytes is read this way.
  std::u16string out(bytes.size(), u'\0');
  char16_t* to = out.data();
  const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = from + bytes.size();
  while (from != end) {
    if (*from < 0x80) {
      *to++ = *from++;
      continue;
    }
    const Utf8Lead lead = LeadOf(*from);
    if (lead.length == 0 || end - from < lead.length || from[1] < lead.low || from[1] > lead.high) return std::nullopt;
    char32_t code = lead.bits;
    for (std::ptrdiff_t index = 1; index < lead.length; ++index) {
      if (index > 1 && !IsTrail(from[index])) return std::nullopt;
      code = (code << 6) | (from[index] & 0x3Fu);
    }
    from += lead.length;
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

std::size_t CutUtf8SequenceLength(std::string_view bytes) {
  const auto* const end = reinterpret_cast<const unsigned char*>(bytes.data()) + bytes.size();
  for (std::ptrdiff_t back = 1; back <= 3 && back <= static_cast<std::ptrdiff_t>(bytes.size()); ++back) {
    const unsigned char* const start = end - back;
    if (IsTrail(*start)) continue;
    const Utf8Lead lead = LeadOf(*start);
    const bool fits = back < 2 || (start[1] >= lead.low && start[1] <= lead.high);
    // The walk back passed trail bytes only; of these the second byte alone
    // has a narrower range.
    return back < lead.length && fits ? static_cast<std::size_t>(back) : 0;
  }
  return 0;
}

}  // namespace quillora
