// PercentEncodeText gives ASCII only, of the kept characters, "+" and "%XX"
// escapes, and a standard form decoder ("+" as a space) run twice, as the
// service runs it, gives back the UTF-8 of the text; so does one decoding when
// the text holds no "+" or "%", for a service that decodes only what is left
// escaped.
#include <cstdint>
#include <optional>

#include "fuzz/FuzzSupport.h"
#include "platform/codepage/Utf.h"
#include "platform/text/Ascii.h"
#include "platform/text/Hex.h"
#include "synthesis/PercentEncoding.h"

namespace quillora::fuzz {
namespace {

// application/x-www-form-urlencoded decoding; no value for a broken escape.
std::optional<std::string> FormDecode(std::string_view encoded) {
  std::string bytes;
  for (std::size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] == '+') {
      bytes += ' ';
    } else if (encoded[i] == '%') {
      if (i + 2 >= encoded.size()) return std::nullopt;
      const int high = HexDigitValue(encoded[i + 1]);
      const int low = HexDigitValue(encoded[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      bytes += static_cast<char>(high << 4 | low);
      i += 2;
    } else {
      bytes += encoded[i];
    }
  }
  return bytes;
}

bool IsAllowedUnescaped(char c) {
  return IsAsciiAlphanumeric(c) || std::string_view("!$'()*-._@+%").find(c) != std::string_view::npos;
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  const std::u16string text = Utf16Units(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string encoded = PercentEncodeText(text);
  for (char c : encoded) Require(IsAllowedUnescaped(c), "only kept characters, '+' and escapes");
  const std::optional<std::string> once = FormDecode(encoded);
  Require(once.has_value(), "one decoding succeeds");
  Require(FormDecode(*once) == ToUtf8(text), "decoding twice gives back the UTF-8 of the text");
  if (text.find_first_of(u"+%") == std::u16string::npos) Require(*once == ToUtf8(text), "so does decoding once");
  return 0;
}
