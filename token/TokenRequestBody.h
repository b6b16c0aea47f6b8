// The exact bytes of the token request: an HTTP/1.0 POST of a multipart form
// with the client-credentials grant.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock/Clock.h"

namespace quillora {

// Eight hyphens, then month, day, two-digit year, hour, minute, second (two
// digits each) and milliseconds (three digits) of the given moment.
std::string MakeBoundary(const LocalDateTime& now);

// Request line, headers and body. host is the endpoint's host name without
// port; appId and secretKey are sent unchanged, in quoted-printable form.
std::string BuildTokenRequest(std::string_view host, std::string_view boundary, std::u16string_view appId,
                              std::u16string_view secretKey);

}  // namespace quillora
