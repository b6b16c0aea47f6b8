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
#include "synthesis/PercentEncoding.h"
#include "tests/support/wire/SpeechServiceReading.h"

namespace quillora::fuzz {
namespace {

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
  const std::optional<std::string> once = testing::FormDecode(encoded);
  Require(once.has_value(), "one decoding succeeds");
  Require(testing::FormDecode(*once) == ToUtf8(text), "decoding twice gives back the UTF-8 of the text");
  if (text.find_first_of(u"+%") == std::u16string::npos) Require(*once == ToUtf8(text), "so does decoding once");
  return 0;
}
