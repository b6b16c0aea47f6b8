// The one HTTP/1.x client of the program: TLS 1.2 to a checked peer, the
// request written exactly as the caller built it, one reply read back.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/http/Resolution.h"
#include "platform/http/Sender.h"

namespace quillora::http {

// What a reply may hold beyond its body: the status line and headers, one
// chunk-size line with its extensions, or the trailer section. The read
// buffer holds no more than this at a time, besides the body.
inline constexpr std::size_t kFramingAllowance = 64u << 10;

// The program's sender. Sends the bytes exactly as given on a connection of
// their own and reads one reply (a few 100s before it are skipped); the
// connection is closed afterwards. Blocks the calling thread until the reply
// has been read or the request has failed, at the latest when the route's
// whole-request time-out has passed.
Outcome Send(const Route& route, const BodyLimitFor& bodyLimit, std::string_view request);

// Send, the connect step handed the host's addresses by `resolve` rather than
// by the system's resolver.
Outcome SendResolvedBy(const Resolver& resolve, const Route& route, const BodyLimitFor& bodyLimit,
                       std::string_view request);

}  // namespace quillora::http
