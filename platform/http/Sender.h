// How the program sends a request and what comes back: where it goes, the
// reply or the failure, and the sender itself as a value, so that the core's
// operations can be run against a recording or scripted one.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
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
  // The whole request, from name resolution to the reply's last byte: a peer
  // that answers each wait in time but never finishes is still cut off.
  std::chrono::milliseconds total{45000};
};

// How much of a reply's body the caller takes. Beyond `bytes` the request
// fails (TooLarge), unless the limit cuts: then the first `bytes` are the
// body, nothing more of it is read, and the reply says it was cut.
struct BodyLimit {
  std::size_t bytes = 0;
  bool cut = false;

  bool operator==(const BodyLimit&) const = default;
};

// The body limit of a reply, chosen by its Content-Type (empty when missing)
// once its headers have arrived.
using BodyLimitFor = std::function<BodyLimit(std::string_view contentType)>;

// The same limit whatever the type; a longer body fails the request.
inline BodyLimitFor FixedBodyLimit(std::size_t bytes) {
  return [bytes](std::string_view) { return BodyLimit{bytes, false}; };
}

// A reply with a 2xx status, its body de-framed.
struct Reply {
  int status = 0;
  std::string contentType;  // the Content-Type header value; empty when missing
  std::string body;
  bool cut = false;  // the body is the beginning of a longer one, cut at its limit
};

enum class FailureKind {
  Network,    // name not resolved, connection refused, reset or closed early
              // (a body read to the close included, when TLS close_notify is
              // missing), or framing beyond its allowance
  Timeout,    // the connect, a wait for data or the whole request took too long
  Tls,        // handshake or verification failed
  Protocol,   // not an HTTP reply, headers beyond the bound, too many interim replies
  Status,     // a complete status line outside 2xx (redirects are not followed)
  ShortBody,  // the connection closed before the announced body had arrived
  TooLarge,   // a body beyond the caller's limit, when that limit does not cut
  Cancelled,  // the route's stop was requested while the request ran
};

struct Failure {
  FailureKind kind;
  int status = 0;      // for Status
  std::string detail;  // what went wrong, for diagnostics
};

using Outcome = std::variant<Reply, Failure>;

// Where one request goes and how long it may wait.
struct Route {
  Endpoint endpoint;
  TlsSettings tls;
  Timeouts timeouts;
  // A request sent on another thread than its owner's is abandoned at once
  // when this is requested: its connection closes and it fails as Cancelled.
  std::stop_token stop = {};
};

// Sends the request bytes exactly as given on a connection of their own and
// reads one reply, its body within the limit chosen for its type.
using Sender = std::function<Outcome(const Route& route, const BodyLimitFor& bodyLimit, std::string_view request)>;

}  // namespace quillora::http
