// The header lines every request of the program ends with, after Host: what
// the service has always been sent, so replies stay as they were.
#pragma once

#include <string>
#include <string_view>

namespace quillora::http {

inline constexpr char kAcceptAndUserAgent[] =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

// A request's closing lines: Host, the lines above and the blank line that
// ends the header.
inline std::string ClosingHeaderLines(std::string_view host) {
  std::string lines = "Host: ";
  lines += host;
  lines += "\r\n";
  lines += kAcceptAndUserAgent;
  lines += "\r\n";
  return lines;
}

}  // namespace quillora::http
