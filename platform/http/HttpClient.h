// The one HTTP/1.x client of the program: TLS 1.2 to a checked peer, the
// request written exactly as the caller built it, one reply read back.
#pragma once

#include <string_view>

#include "platform/http/Resolution.h"
#include "platform/http/Sender.h"

namespace quillora::http {

// One client per request, never reused. Send blocks the calling thread until
// the reply has been read or the request has failed, at the latest when the
// whole request's time-out has passed.
// `resolve` hands the connect step the host's addresses.
class Client {
 public:
  Client(Endpoint endpoint, TlsSettings tls, Timeouts timeouts, BodyLimitFor bodyLimit,
         Resolver resolve = ResolveBefore);

  // Sends the bytes exactly as given and reads one reply (a few 100s before it
  // are skipped); the connection is closed afterwards. Beyond the body, at
  // most a fixed 64 KiB of framing is held at a time.
  Outcome Send(std::string_view requestBytes);

 private:
  Endpoint endpoint_;
  TlsSettings tls_;
  Timeouts timeouts_;
  BodyLimitFor bodyLimit_;
  Resolver resolve_;
};

// The program's sender: one request on a client of its own.
Outcome Send(const Route& route, const BodyLimitFor& bodyLimit, std::string_view request);

}  // namespace quillora::http
