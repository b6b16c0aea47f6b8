// The one HTTP/1.x client of the program: TLS 1.2 to a checked peer, the
// request written exactly as the caller built it, one reply read back.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace quillora::http {

struct Endpoint {
  std::string host;
  std::uint16_t port = 443;
};

struct TlsSettings {
  std::filesystem::path caFile;  // empty: the system trust store
};

struct Timeouts {
  std::chrono::milliseconds connect{15000};
  std::chrono::milliseconds read{15000};  // for each wait for data
};

// A reply with a 2xx status, its body de-framed.
struct Reply {
  int status = 0;
  std::string contentType;  // the Content-Type header value; empty when missing
  std::string body;
};

enum class FailureKind {
  Network,    // name not resolved, connection refused, reset or closed early
  Timeout,    // the connect or a wait for data took too long
  Tls,        // handshake or verification failed
  Protocol,   // not an HTTP reply, or headers beyond the bound
  Status,     // a complete status line outside 2xx (redirects are not followed)
  ShortBody,  // the connection closed before the announced body had arrived
  TooLarge,   // a body beyond the caller's bound
};

struct Failure {
  FailureKind kind;
  int status = 0;      // for Status
  std::string detail;  // what went wrong, for diagnostics
};

using Outcome = std::variant<Reply, Failure>;

// One client per request, never reused. Send blocks the calling thread until
// the reply has been read or the request has failed.
class Client {
 public:
  Client(Endpoint endpoint, TlsSettings tls, Timeouts timeouts, std::size_t maxBody);

  // Sends the bytes exactly as given and reads one reply (a 100 before it is
  // skipped); the connection is closed afterwards.
  Outcome Send(std::string_view requestBytes);

 private:
  Endpoint endpoint_;
  TlsSettings tls_;
  Timeouts timeouts_;
  std::size_t maxBody_;
};

}  // namespace quillora::http
