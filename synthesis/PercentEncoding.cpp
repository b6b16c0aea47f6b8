#include "synthesis/PercentEncoding.h"

#include "platform/codepage/Utf.h"
#include "platform/text/Ascii.h"
#include "platform/text/Hex.h"

namespace quillora {

namespace {

bool StaysAsItIs(unsigned char byte) {
  constexpr std::string_view kKept = "!$'()*-._@";
  return IsAsciiAlphanumeric(byte) || kKept.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string PercentEncodeText(std::u16string_view text) {
  std::string encoded;
  for (const char c : ToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (StaysAsItIs(byte)) {
      encoded += c;
    } else if (byte == ' ') {
      encoded += '+';
    } else if (byte == '+' || byte == '%') {
      encoded += "%25";
      AppendUpperHex(encoded, byte);
    } else {
      encoded += '%';
      AppendUpperHex(encoded, byte);
    }
  }
  return encoded;
}

}  // namespace quillora
