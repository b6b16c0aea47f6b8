#include "token/QuotedPrintable.h"

#include <cstddef>

#include "platform/text/Hex.h"

namespace quillora {

namespace {

void AppendEscaped(std::string& out, unsigned char byte) {
  out += '=';
  AppendUpperHex(out, byte);
}

}  // namespace

std::string QuotedPrintable(std::u16string_view value) {
  std::string out;
  std::size_t lineLength = 0;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const char16_t unit = value[i];
    const unsigned char byte = unit <= 0xFF ? static_cast<unsigned char>(unit) : '?';
    const bool last = i + 1 == value.size();
    const std::size_t before = out.size();
    if (byte == '.' && lineLength == 0) {
      AppendEscaped(out, byte);  // a line starting with "." could end the message in SMTP
    } else if (byte >= 0x21 && byte <= 0x7E && byte != '=') {
      out += static_cast<char>(byte);
    } else if ((byte == ' ' || byte == '\t') && !last) {
      out += static_cast<char>(byte);
    } else {
      AppendEscaped(out, byte);  // includes a trailing space or tab, which transports may strip
    }
    lineLength += out.size() - before;
    // The break follows as soon as the line has reached the limit, so a value
    // whose last line is exactly that long ends in a soft break too.
    if (lineLength >= kQuotedPrintableLineLimit) {
      out += "=\r\n";
      lineLength = 0;
    }
  }
  out += "\r\n";
  return out;
}

}  // namespace quillora
