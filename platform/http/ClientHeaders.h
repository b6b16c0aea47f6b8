// The header lines every request of the program ends with, after Host: what
// the service has always been sent, so replies stay as they were.
#pragma once

namespace quillora::http {

inline constexpr char kAcceptAndUserAgent[] =
    "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"
    "User-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n";

}  // namespace quillora::http
