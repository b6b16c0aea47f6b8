#include "platform/http/HttpClient.h"

#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <algorithm>
#include <chrono>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

#include "platform/http/CappedStringBody.h"
#include "platform/http/Resolution.h"
#include "platform/http/StaggeredConnect.h"
#include "platform/http/TlsContexts.h"

namespace quillora::http {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using boost::system::error_code;
using ReplyParser = bhttp::response_parser<CappedStringBody>;

// The parser bounds the headers but neither chunk lines nor trailers, so the
// read buffer itself is bounded by the framing allowance: the parser never
// waits for more than it holds.
constexpr std::uint32_t kHeaderLimit = kFramingAllowance;
constexpr std::size_t kReadChunk = 16 * 1024;
// No real server sends more than one or two interim replies before the reply.
constexpr int kInterimLimit = 5;

using Clock = std::chrono::steady_clock;

Failure Fail(FailureKind kind, const error_code& error) { return {kind, 0, error.message()}; }

// A close with or without TLS close_notify; which of the two it was matters
// for a body read to the close alone.
bool IsEndOfStream(const error_code& error) {
  return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}

Failure TransportFailure(const error_code& error) {
  if (error == beast::error::timeout) return Fail(FailureKind::Timeout, error);
  if (error.category() == asio::error::get_ssl_category()) return Fail(FailureKind::Tls, error);
  return Fail(FailureKind::Network, error);
}

Failure ParseFailure(const error_code& error) {
  if (error == bhttp::error::body_limit) return Fail(FailureKind::TooLarge, error);
  return Fail(FailureKind::Protocol, error);
}

bool IsSuccess(int status) { return status >= 200 && status <= 299; }

// One request on one connection. The program is single-threaded: every step
// starts an asynchronous operation and runs the private io_context on the
// calling thread until it completes, so that tcp_stream's time-out bounds it.
class Exchange {
 public:
  Exchange(const Endpoint& endpoint, const Timeouts& timeouts, const BodyLimitFor& bodyLimit, const Resolver& resolve,
           Clock::time_point deadline)
      : endpoint_(endpoint), timeouts_(timeouts), bodyLimit_(bodyLimit), resolve_(resolve), deadline_(deadline) {}

  // From any thread. The stop is posted to the exchange's own context, so
  // that it takes effect at the wait in hand or, between waits, at the next.
  void Cancel() {
    asio::post(io_, [this] {
      cancelled_ = true;
      io_.stop();
    });
  }

  bool Cancelled() const { return cancelled_; }

  Outcome Run(asio::ssl::context& tlsContext, std::string_view request) {
    auto connected = Connect();
    if (auto* failure = std::get_if<Failure>(&connected)) return *failure;
    stream_.emplace(std::get<asio::ip::tcp::socket>(std::move(connected)), tlsContext);
    if (auto failure = Handshake()) return *failure;
    if (auto failure = Write(request)) return *failure;
    // The socket closes with the exchange; no close_notify is awaited, which
    // could hold the thread for a whole read time-out after a complete reply.
    return ReadReply();
  }

 private:
  struct Completion {
    error_code error;
    std::size_t bytes = 0;
  };

  // Each wait ends after its own time-out or at the request's deadline,
  // whichever comes first.
  template <class Initiate>
  Completion Await(Clock::duration timeout, Initiate&& initiate) {
    Tcp().expires_at(std::min(Clock::now() + timeout, deadline_));
    Completion done;
    initiate([&done](error_code error, auto... rest) {
      done.error = error;
      if constexpr (sizeof...(rest) == 1 && (std::is_integral_v<decltype(rest)> && ...)) done.bytes = (rest, ...);
    });
    if (cancelled_) return {asio::error::operation_aborted};
    io_.restart();
    io_.run();
    if (cancelled_) return {asio::error::operation_aborted};
    return done;
  }

  beast::tcp_stream& Tcp() { return beast::get_lowest_layer(*stream_); }

  // One connect time-out covers the attempts to all the host's addresses.
  std::variant<asio::ip::tcp::socket, Failure> Connect() {
    const auto resolved = resolve_(endpoint_.host, endpoint_.port, deadline_);
    if (const auto* failure = std::get_if<Failure>(&resolved)) return *failure;
    return ConnectToFirstAnswering(io_, std::get<Addresses>(resolved),
                                   std::min(Clock::now() + timeouts_.connect, deadline_));
  }

  std::optional<Failure> Handshake() {
    SSL* ssl = stream_->native_handle();
    // SNI, and the certificate's name checked against the host during
    // verification, a wildcard standing for a whole label only.
    if (SSL_set_tlsext_host_name(ssl, endpoint_.host.c_str()) != 1 || SSL_set1_host(ssl, endpoint_.host.c_str()) != 1)
      return Failure{FailureKind::Tls, 0, "the host name cannot be set for TLS"};
    SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
    const Completion done = Await(timeouts_.read, [&](auto handler) {
      stream_->async_handshake(asio::ssl::stream_base::client, std::move(handler));
    });
    if (!done.error) return std::nullopt;
    if (done.error == beast::error::timeout) return Fail(FailureKind::Timeout, done.error);
    return Fail(FailureKind::Tls, done.error);
  }

  std::optional<Failure> Write(std::string_view request) {
    const Completion done = Await(timeouts_.read, [&](auto handler) {
      asio::async_write(*stream_, asio::buffer(request.data(), request.size()), std::move(handler));
    });
    if (done.error) return TransportFailure(done.error);
    return std::nullopt;
  }

  Outcome ReadReply() {
    for (int interim = 0;; ++interim) {
      ReplyParser parser;
      parser.header_limit(kHeaderLimit);
      // The body's limit comes with its type; the body itself keeps to it.
      // (Not boost::none: this Beast takes every Content-Length for beyond it.)
      parser.body_limit(std::numeric_limits<std::uint64_t>::max());
      if (auto failure = ReadUntil(parser, &ReplyParser::is_header_done)) return *failure;
      const int status = parser.get().result_int();
      if (status == 100) {  // interim: the reply follows on the same connection
        if (interim == kInterimLimit) return Failure{FailureKind::Protocol, 0, "too many interim replies"};
        continue;
      }
      if (!IsSuccess(status)) return Failure{FailureKind::Status, status, std::string(parser.get().reason())};
      std::string contentType(parser.get()[bhttp::field::content_type]);
      const BodyLimit limit = bodyLimit_(contentType);
      if (!limit.cut && !parser.is_done() && parser.content_length().value_or(0) > limit.bytes)
        return Failure{FailureKind::TooLarge, 0, "the announced body exceeds the limit"};
      CappedStringBody::value_type& body = parser.get().body();
      body.room = limit.bytes;
      // A cut body ends where its room does: the rest is never read.
      const std::optional<Failure> failure = ReadUntil(parser, &ReplyParser::is_done);
      const bool cut = limit.cut && body.overflowed;
      if (failure && !cut) return *failure;
      return Reply{status, std::move(contentType), std::move(body.bytes), cut};
    }
  }

  // Feeds the parser from the buffer, waiting for more data whenever it needs
  // it, until `reached` holds. The read time-out applies to each wait.
  std::optional<Failure> ReadUntil(ReplyParser& parser, bool (ReplyParser::*reached)() const) {
    while (!(parser.*reached)()) {
      if (buffer_.size() > 0) {
        error_code error;
        const std::size_t used = parser.put(buffer_.data(), error);
        buffer_.consume(used);
        if (error && error != bhttp::error::need_more) return ParseFailure(error);
        if (!error && used > 0) continue;
      }
      if (buffer_.size() >= kFramingAllowance)
        return Failure{FailureKind::Network, 0, "a chunk line or the trailers of the reply exceed the allowance"};
      const std::size_t room = std::min(kReadChunk, kFramingAllowance - buffer_.size());
      const Completion done = Await(
          timeouts_.read, [&](auto handler) { stream_->async_read_some(buffer_.prepare(room), std::move(handler)); });
      buffer_.commit(done.bytes);
      if (!done.error) continue;
      if (!IsEndOfStream(done.error)) return TransportFailure(done.error);
      if (!parser.got_some() || !parser.is_header_done())
        return Failure{FailureKind::Network, 0, "the connection closed before the reply's headers ended"};
      // Only close_notify tells the end of a body read to the close from a cut
      // made on the path; a body that announced its end is judged by that.
      if (parser.need_eof() && done.error == asio::ssl::error::stream_truncated)
        return Failure{FailureKind::Network, 0, "the connection closed without TLS close_notify"};
      error_code error;
      parser.put_eof(error);  // ends a body read to the close; an error when more was announced
      if (error) return Failure{FailureKind::ShortBody, 0, "the connection closed before the whole body arrived"};
    }
    return std::nullopt;
  }

  Endpoint endpoint_;
  Timeouts timeouts_;
  const BodyLimitFor& bodyLimit_;
  const Resolver& resolve_;
  asio::io_context io_;
  bool cancelled_ = false;  // set on the exchange's thread, by the posted stop
  Clock::time_point deadline_;
  std::optional<beast::ssl_stream<beast::tcp_stream>> stream_;
  beast::flat_buffer buffer_{kFramingAllowance};
};

}  // namespace

Outcome SendResolvedBy(const Resolver& resolve, const Route& route, const BodyLimitFor& bodyLimit,
                       std::string_view request) {
  const Clock::time_point deadline = Clock::now() + route.timeouts.total;
  const auto tlsContext = ClientTlsContext(route.tls);
  if (const auto* failure = std::get_if<Failure>(&tlsContext)) return *failure;
  if (route.stop.stop_requested()) return Failure{FailureKind::Cancelled, 0, "the request was abandoned"};
  Exchange exchange(route.endpoint, route.timeouts, bodyLimit, resolve, deadline);
  const std::stop_callback abandon(route.stop, [&exchange] { exchange.Cancel(); });
  Outcome outcome = exchange.Run(*std::get<asio::ssl::context*>(tlsContext), request);
  if (exchange.Cancelled()) return Failure{FailureKind::Cancelled, 0, "the request was abandoned"};
  return outcome;
}

Outcome Send(const Route& route, const BodyLimitFor& bodyLimit, std::string_view request) {
  return SendResolvedBy(ResolveBefore, route, bodyLimit, request);
}

}  // namespace quillora::http
