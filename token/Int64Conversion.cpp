#include "token/Int64Conversion.h"

#include <algorithm>
#include <limits>

#include "platform/text/Ascii.h"
#include "platform/text/Hex.h"

namespace quillora {

namespace {

// Up to 16 significant digits, any number of leading zeros.
std::optional<std::uint64_t> HexPattern(std::u16string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t pattern = 0;
  for (char16_t unit : digits) {
    const int digit = HexDigitValue(unit);
    if (digit < 0 || (pattern >> 60) != 0) return std::nullopt;
    pattern = pattern << 4 | static_cast<std::uint64_t>(digit);
  }
  return pattern;
}

// The magnitude, at most the given limit.
std::optional<std::uint64_t> DecimalMagnitude(std::u16string_view digits, std::uint64_t limit) {
  if (digits.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char16_t unit : digits) {
    if (!IsAsciiDigit(unit)) return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(unit - u'0');
    if (magnitude > (limit - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  return magnitude;
}

// The text after a hexadecimal prefix; no value when there is none.
std::optional<std::u16string_view> AfterHexPrefix(std::u16string_view text) {
  for (std::u16string_view prefix : {u"0x", u"0X", u"$", u"x", u"X"}) {
    if (text.starts_with(prefix)) return text.substr(prefix.size());
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::int64_t> StrToInt64(std::u16string_view text) {
  text.remove_prefix(std::min(text.find_first_not_of(u' '), text.size()));
  const bool negative = text.starts_with(u'-');
  if (negative || text.starts_with(u'+')) text.remove_prefix(1);

  std::optional<std::uint64_t> pattern;
  if (const auto hexDigits = AfterHexPrefix(text)) {
    pattern = HexPattern(*hexDigits);
  } else {
    constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    pattern = DecimalMagnitude(text, negative ? kMax + 1 : kMax);
  }
  if (!pattern) return std::nullopt;
  // Unsigned negation is the two's-complement one and wraps as the pattern must.
  return static_cast<std::int64_t>(negative ? 0 - *pattern : *pattern);
}

}  // namespace quillora
