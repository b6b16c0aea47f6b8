#include "tests/support/wire/FakeService.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/text/Ascii.h"
#include "tests/support/wire/SpeechServiceReading.h"

namespace quillora::wire {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kLifetime = 60s;    // the service ends by itself after this
constexpr auto kConnection = 10s;  // bound of one connection, stall included
// The slice is both the poll timeout in Serve and the socket read timeout in Handle, so stopping_
// is seen within about 50 ms whether the service waits for a connection or for bytes.
constexpr auto kSlice = 50ms;      // waits are cut into slices to notice Stop

// Turns a failed setup step into an exception that names the step; the constructor and
// BoundLoopbackSocket use it.
void Require(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("fake service: ") + what);
}

// Maps the settings' enum to OpenSSL's protocol constants for the min and max calls in the
// constructor; each of the three enumerators has a case.
int ProtocolVersion(TlsVersion version) {
  switch (version) {
    case TlsVersion::V1_1: return TLS1_1_VERSION;
    case TlsVersion::V1_2: return TLS1_2_VERSION;
    case TlsVersion::V1_3: return TLS1_3_VERSION;
  }
  return 0;
}

// Binds a TCP socket to loopback at port, or at a port the system picks when port is 0, and writes
// the port actually bound back into port. On failure the descriptor is closed before the exception
// is thrown. The caller owns the returned descriptor.
int BoundLoopbackSocket(std::uint16_t& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  Require(fd >= 0, "socket");
  // A fixed port is taken again by the next test while the last one's
  // connections wait out their close.
  const int reuse = 1;
  // A port of 0 needs no reuse, because the system hands out an unused one.
  if (port != 0) setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  sockaddr_in address = LoopbackAddress(port);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    Require(false, "bind");
  }
  // getsockname filled address with the bound port; when port was 0, this is how the chosen port
  // is learned.
  port = ntohs(address.sin_port);
  return fd;
}

// The length of the whole request once its headers have arrived: the headers
// and the Content-Length bytes of body.
std::optional<std::size_t> RequestLength(std::string_view received) {
  // Until the blank line that ends the headers has arrived, the length is unknown and Handle keeps
  // reading.
  const std::size_t end = received.find("\r\n\r\n");
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t body = 0;
  // Skips the request line, then checks each header line up to the blank line. Example: headers
  // whose CR LF CR LF starts at offset 100, with Content-Length: 5, give 100 + 4 + 5 = 109. A
  // request without the header counts as its headers alone.
  std::size_t line = received.find("\r\n") + 2;
  while (line < end) {
    const std::size_t next = received.find("\r\n", line);
    const std::string_view header = received.substr(line, next - line);
    constexpr std::string_view kName = "content-length:";
    // The strict size check passes over a header that is only the name, which would hand stoul an
    // empty string; stoul itself skips the space after the colon.
    if (header.size() > kName.size() && EqualsIgnoringAsciiCase(header.substr(0, kName.size()), kName))
      body = std::stoul(std::string(header.substr(kName.size())));
    line = next + 2;
  }
  return end + 4 + body;
}

// The service's reports come as JSON, with a JSON content type.
std::string JsonReply(std::string_view report) {
  return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(report.size()) +
         "\r\n\r\n" + std::string(report);
}

}  // namespace

// Wraps the single reply in a one-entry list, so every connection gets that reply.
FakeService::FakeService(const ServiceSettings& settings, ReplyScript reply)
    : FakeService(settings, std::vector<ReplyScript>{std::move(reply)}) {}

FakeService::FakeService(const ServiceSettings& settings, std::vector<ReplyScript> replies)
    : replies_(std::move(replies)),
      speechServiceLimits_(settings.speechServiceLimits),
      concurrentConnections_(settings.concurrentConnections),
      requestsPerSecond_(settings.requestsPerSecond),
      started_(Clock::now()) {
  // Handle picks a reply with replies_.size() - 1 as the last index, which needs at least one
  // entry.
  Require(!replies_.empty(), "a reply to play");
  // A client that hangs up while the reply is written must not end the test program.
  signal(SIGPIPE, SIG_IGN);

  // The leaf comes from the shared test PKI whose CA file Trust() returns, so the client's trust
  // and the served certificate come from one root.
  const LeafCertificate leaf = TestPki::Shared().MakeLeaf(settings.certificate);
  context_ = SSL_CTX_new(TLS_server_method());
  Require(context_ != nullptr, "TLS context");
  Require(SSL_CTX_set_min_proto_version(context_, ProtocolVersion(settings.minVersion)) == 1 &&
              SSL_CTX_set_max_proto_version(context_, ProtocolVersion(settings.maxVersion)) == 1,
          "TLS versions");
  // Security level and cipher list are lowered only when a case allows a version below 1.2; every
  // other case keeps OpenSSL's defaults.
  if (settings.minVersion < TlsVersion::V1_2) {
    // OpenSSL 3 refuses TLS 1.1 above security level 0.
    SSL_CTX_set_security_level(context_, 0);
    Require(SSL_CTX_set_cipher_list(context_, "DEFAULT:@SECLEVEL=0") == 1, "cipher list");
  }
  // The key is checked against the certificate here, so a mismatch fails at construction and not
  // in every handshake.
  Require(SSL_CTX_use_certificate(context_, leaf.certificate.get()) == 1 &&
              SSL_CTX_use_PrivateKey(context_, leaf.key.get()) == 1 && SSL_CTX_check_private_key(context_) == 1,
          "certificate");

  // BoundLoopbackSocket writes the real port back into port_, so Address() is right even when
  // settings.port is 0.
  port_ = settings.port;
  listener_ = BoundLoopbackSocket(port_);
  // With a backlog of 8, connections can queue while Handle serves them one at a time.
  Require(listen(listener_, 8) == 0, "listen");
  // The thread starts last, after every member that Serve and Handle read has been set.
  thread_ = std::thread([this] { Serve(); });
}

FakeService::~FakeService() {
  // Joining first means no connection still uses the listener or the context while they are freed.
  Stop();
  close(listener_);
  SSL_CTX_free(context_);
}

http::Endpoint FakeService::Address() const { return {"localhost", port_}; }

http::TlsSettings FakeService::Trust() const { return {TestPki::Shared().CaFile()}; }

void FakeService::Stop() {
  stopping_ = true;
  // A second call finds the thread already joined and returns at once.
  if (thread_.joinable()) thread_.join();
}

std::vector<std::string> FakeService::Requests() const {
  // Returns a copy taken under mutex_, because Handle threads append to the records while they
  // serve.
  const std::lock_guard lock(mutex_);
  return requests_;
}

std::vector<std::u16string> FakeService::ReadTexts() const {
  const std::lock_guard lock(mutex_);
  return readTexts_;
}

std::vector<std::string> FakeService::ServerNames() const {
  const std::lock_guard lock(mutex_);
  return serverNames_;
}

// Serve passes its lifetime end here and Handle its connection deadline; both also end as soon as
// Stop sets stopping_.
bool FakeService::Expired(Clock::time_point deadline) const { return stopping_ || Clock::now() >= deadline; }

bool FakeService::AnswerInThisSecond() {
  // Seconds are whole seconds since construction, and the count restarts in each new one. Example
  // with a limit of 2: requests at 0.1 s and 0.5 s are answered, one at 0.9 s is refused, and one
  // at 1.2 s opens second 1 and is answered. A refused request does not count.
  const std::int64_t second = std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started_).count();
  if (second != second_) {
    second_ = second;
    answeredInSecond_ = 0;
  }
  if (answeredInSecond_ == requestsPerSecond_) return false;
  ++answeredInSecond_;
  return true;
}

void FakeService::Serve() {
  const auto end = Clock::now() + kLifetime;
  std::vector<std::jthread> connections;  // each bounded by kConnection
  while (!Expired(end)) {
    pollfd waiting{listener_, POLLIN, 0};
    // poll returns 0 when a slice passes with no connection, and the loop goes back to check
    // Expired; a poll error is simply retried.
    if (poll(&waiting, 1, static_cast<int>(kSlice.count())) != 1) continue;
    const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (socket < 0) continue;
    // The jthreads are joined when the vector is destroyed as Serve returns, so Stop waits for
    // every open connection. Without concurrency, the listener is not polled again until Handle
    // returns.
    if (concurrentConnections_) {
      connections.emplace_back([this, socket] { Handle(socket); });
    } else {
      Handle(socket);
    }
  }
}

void FakeService::Handle(int socket) {
  const auto deadline = Clock::now() + kConnection;
  // Reads time out in slices, so every blocking call comes back to check the deadline.
  const timeval slice{0, static_cast<suseconds_t>(std::chrono::microseconds(kSlice).count())};
  const timeval writeBound{5, 0};
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &slice, sizeof slice);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &writeBound, sizeof writeBound);

  SSL* ssl = SSL_new(context_);
  SSL_set_fd(ssl, socket);
  // Runs a TLS call until it succeeds (true), fails or the deadline passes.
  const auto retrying = [&](auto call, int& result) {
    for (;;) {
      result = call();
      if (result > 0) return true;
      const int error = SSL_get_error(ssl, result);
      // A read that times out on the socket comes back as WANT_READ and is retried until the
      // deadline; any other error ends the call with false.
      if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || Expired(deadline)) return false;
    }
  };

  int result = 0;
  if (retrying([&] { return SSL_accept(ssl); }, result)) {
    std::string request;
    char chunk[16 * 1024];
    for (;;) {
      // Reading stops at the announced length, or when the connection closes or fails; in that
      // case what did arrive is still recorded.
      const auto length = RequestLength(request);
      if (length && request.size() >= *length) break;
      if (!retrying([&] { return SSL_read(ssl, chunk, sizeof chunk); }, result)) break;
      request.append(chunk, static_cast<std::size_t>(result));
    }
    // The request is parsed before the lock is taken; only the choice of reply and the recording
    // need it.
    const testing::ReadSynthesisRequest read = testing::ReadRequest(request);
    const ReplyScript* script = nullptr;
    std::string refusal;
    {
      const char* serverName = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
      const std::lock_guard lock(mutex_);
      // The reply follows the number of requests recorded before this one. With three scripts, the
      // first connection gets the first, the second gets the second, and the third and every later
      // one get the last. With concurrent connections, the order is the order in which they reach
      // this lock.
      script = &replies_[std::min(requests_.size(), replies_.size() - 1)];
      // A request beyond the speech service's limits is refused before the rate check runs, so it
      // does not use up an answer in that second.
      if (speechServiceLimits_ && !read.Accepted()) {
        refusal = JsonReply(testing::kInvalidTextLengthReport);
      } else if (requestsPerSecond_ > 0 && !AnswerInThisSecond()) {
        refusal = JsonReply(R"({"err_no":18,"err_msg":"request limit reached","sn":")" +
                            std::to_string(requests_.size()) + R"(","idx":1})");
      }
      // All three records are appended together under the lock, so one index means one connection
      // in each of them.
      requests_.push_back(std::move(request));
      readTexts_.push_back(read.text.value_or(std::u16string()));
      serverNames_.emplace_back(serverName != nullptr ? serverName : "");
    }

    // A refusal also waits the script's delay and goes out in the script's pieces.
    std::this_thread::sleep_for(script->delay);
    const std::string_view bytes = refusal.empty() ? std::string_view(script->bytes) : std::string_view(refusal);
    // Example: 10 bytes with pieceSize 4 go out as 4, 4 and 2, with the pause before the second
    // and third. The max with 1 keeps the step above zero for an empty reply, for which the loop
    // writes nothing.
    const std::size_t piece = script->pieceSize == 0 ? std::max<std::size_t>(bytes.size(), 1) : script->pieceSize;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      if (at > 0) std::this_thread::sleep_for(script->pause);
      const std::string_view part = bytes.substr(at, piece);
      // A failed write ends the reply early, but the after-step below still runs.
      if (!retrying([&] { return SSL_write(ssl, part.data(), static_cast<int>(part.size())); }, result)) break;
    }

    switch (script->after) {
      case AfterReply::Close: SSL_shutdown(ssl); break;
      case AfterReply::CloseWithoutNotify: break;
      // A linger of zero seconds makes the close() at the end send a TCP reset in place of an
      // orderly close.
      case AfterReply::Reset: {
        const linger abort{1, 0};
        setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        break;
      }
      case AfterReply::Stall:
        // Until the client gives up and closes, or the deadline.
        while (retrying([&] { return SSL_read(ssl, chunk, sizeof chunk); }, result)) {
        }
        break;
    }
  }
  // Clears OpenSSL's per-thread error queue, so errors from this connection do not show up in
  // later TLS calls on the same thread.
  ERR_clear_error();
  SSL_free(ssl);
  close(socket);
}

// Port and address are stored in network byte order, as bind and connect expect.
sockaddr_in LoopbackAddress(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binds a free loopback port and closes it at once without listening, so a connect to that port is
// refused.
std::uint16_t ClosedPort() {
  std::uint16_t port = 0;
  close(BoundLoopbackSocket(port));
  return port;
}

}  // namespace quillora::wire
