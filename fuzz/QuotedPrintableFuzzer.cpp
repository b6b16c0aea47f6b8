// A standard quoted-printable decoder gives back the value's bytes (Latin-1, "?"
// for a character above U+00FF); every encoded line ends in CR LF and is at most
// 76 characters long; no line starts with "." and none ends in a blank.
//
// The encoder's own bound: a line is ended once it has reached 70 characters,
// before the next byte, whose form is at most 3 long; so 72 characters and the
// soft break's "=" are the most a line can hold.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "token/QuotedPrintable.h"

namespace quillora::fuzz {
namespace {

constexpr std::size_t kMaxLineLength = 76;

// Stricter than the program's HexDigitValue, on purpose: RFC 2045 escapes are
// upper case, so an encoder writing a lower-case digit fails here.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// RFC 2045 decoding; no value for a malformed line.
std::optional<std::string> Decode(std::string_view encoded) {
  std::string bytes;
  while (!encoded.empty()) {
    const std::size_t end = encoded.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = encoded.substr(0, end);
    encoded.remove_prefix(end + 2);
    if (line.starts_with('.')) return std::nullopt;
    if (line.ends_with(' ') || line.ends_with('\t')) return std::nullopt;
    // A literal "=" is always escaped, so a final one is a soft break.
    const bool soft = line.ends_with('=');
    if (soft) line.remove_suffix(1);
    for (std::size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '\r' || line[i] == '\n') return std::nullopt;
      if (line[i] != '=') {
        bytes += line[i];
        continue;
      }
      if (i + 2 >= line.size() || HexValue(line[i + 1]) < 0 || HexValue(line[i + 2]) < 0) return std::nullopt;
      bytes += static_cast<char>(HexValue(line[i + 1]) << 4 | HexValue(line[i + 2]));
      i += 2;
    }
    if (!soft) {
      if (!encoded.empty()) return std::nullopt;  // one value is one hard line
      return bytes;
    }
  }
  return std::nullopt;  // a soft break on the last line
}

std::size_t LongestLine(std::string_view encoded) {
  std::size_t longest = 0;
  for (std::size_t start = 0; start < encoded.size();) {
    const std::size_t end = std::min(encoded.find("\r\n", start), encoded.size());
    longest = std::max(longest, end - start);
    start = end + 2;
  }
  return longest;
}

std::string Latin1(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) bytes += unit <= 0xFF ? static_cast<char>(unit) : '?';
  return bytes;
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora::fuzz;
  const std::u16string value = Utf16Units(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string encoded = quillora::QuotedPrintable(value);
  Require(LongestLine(encoded) <= kMaxLineLength, "no encoded line beyond 76 characters");
  Require(Decode(encoded) == Latin1(value), "decoding gives back the value's bytes");
  return 0;
}
