#include "synthesis/PercentEncoding.h"

#include "platform/codepage/Utf.h"

namespace quillora {

namespace {

bool StaysAsItIs(unsigned char byte) {
  constexpr std::string_view kKept = "!$'()*-._@";
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
         kKept.find(static_cast<char>(byte)) != std::string_view::npos;
}

}  // namespace

std::string PercentEncodeText(std::u16string_view text) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (const char c : ToUtf8(text)) {
    const auto byte = static_cast<unsigned char>(c);
    if (StaysAsItIs(byte)) {
      encoded += c;
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 0x0F];
    }
  }
  return encoded;
}

}  // namespace quillora
