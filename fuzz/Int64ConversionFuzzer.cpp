// StrToInt64 agrees with a reference written from the conversion's rules on
// std::from_chars: leading spaces, an optional sign, then decimal digits that
// fit into signed 64 bits, or up to 16 significant hexadecimal digits after
// "$", "x", "X", "0x" or "0X" taken as a two's-complement pattern, to which the
// sign applies; nothing else anywhere.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "token/Int64Conversion.h"

namespace quillora::fuzz {
namespace {

std::optional<std::int64_t> Reference(std::u16string_view text) {
  std::string ascii;
  for (char16_t unit : text) {
    if (unit > 0x7F) return std::nullopt;  // no digit, sign, prefix or space is beyond ASCII
    ascii.push_back(static_cast<char>(unit));
  }
  std::string_view rest = ascii;
  while (rest.starts_with(' ')) rest.remove_prefix(1);
  const bool negative = rest.starts_with('-');
  if (negative || rest.starts_with('+')) rest.remove_prefix(1);

  std::string_view hex;
  bool isHex = false;
  for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
    if (rest.starts_with(prefix)) {
      hex = rest.substr(prefix.size());
      isHex = true;
      break;
    }
  }
  if (isHex) {
    if (hex.empty() || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) return std::nullopt;
    const std::string_view significant = hex.substr(std::min(hex.find_first_not_of('0'), hex.size()));
    if (significant.size() > 16) return std::nullopt;
    std::uint64_t pattern = 0;
    std::from_chars(significant.data(), significant.data() + significant.size(), pattern, 16);
    return static_cast<std::int64_t>(negative ? ~pattern + 1 : pattern);
  }
  if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  const std::string decimal = (negative ? "-" : "") + std::string(rest);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
  if (error != std::errc() || end != decimal.data() + decimal.size()) return std::nullopt;
  return value;
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora::fuzz;
  const std::u16string text = Utf16Units(std::string_view(reinterpret_cast<const char*>(data), size));
  Require(quillora::StrToInt64(text) == Reference(text), "StrToInt64 agrees with the reference");
  return 0;
}
