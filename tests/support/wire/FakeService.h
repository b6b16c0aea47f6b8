// A loopback stand-in for a TLS web service: it accepts connections on
// 127.0.0.1 in a background thread, records the exact request bytes of each and
// plays a scripted reply. Every wait is bounded; the service ends by itself a
// minute after it started, or when stopped.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <openssl/types.h>

#include "platform/http/HttpClient.h"
#include "tests/support/pki/TestPki.h"

namespace quillora::wire {

enum class TlsVersion { V1_1, V1_2, V1_3 };

struct ServiceSettings {
  TlsVersion minVersion = TlsVersion::V1_2;
  TlsVersion maxVersion = TlsVersion::V1_2;
  CertificateKind certificate = CertificateKind::Trusted;
  // Judges each request as the speech service documents it today
  // (tests/support/SpeechServiceReading.h): one beyond its limits gets the
  // service's "Invalid text length" report instead of the scripted reply.
  bool speechServiceLimits = false;
  // Each connection served on a thread of its own, as the speech service
  // answers several requests at once; otherwise one after another.
  bool concurrentConnections = false;
  // At most this many requests answered in each second of the service's
  // clock (counted from its start); one beyond them gets the service's
  // cluster limit report (err_no 18) in its documented JSON form instead of
  // the scripted reply. 0: no limit.
  std::size_t requestsPerSecond = 0;
  // 0: any free one. A fixed one serves a program built with that port.
  std::uint16_t port = 0;
};

enum class AfterReply {
  Close,               // TLS close_notify, then the TCP close
  CloseWithoutNotify,  // the TCP close alone
  Reset,               // a TCP reset (SO_LINGER 0)
  Stall,               // silence until the client closes (bounded)
};

struct ReplyScript {
  std::string bytes;
  std::chrono::milliseconds delay{0};  // after the request, before the reply
  std::size_t pieceSize = 0;           // 0: all bytes in one write
  std::chrono::milliseconds pause{0};  // between pieces
  AfterReply after = AfterReply::Close;
};

class FakeService {
 public:
  FakeService(const ServiceSettings& settings, ReplyScript reply);
  // The first connection gets the first reply, the next the next, and every
  // one after the last gets the last.
  FakeService(const ServiceSettings& settings, std::vector<ReplyScript> replies);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // Where the client reaches the service, and the trust that accepts a
  // certificate of kind Trusted.
  http::Endpoint Address() const;
  http::TlsSettings Trust() const;

  // Ends the service once the connection in hand, if any, has been played.
  void Stop();

  // What each connection sent: its headers and the Content-Length bytes of
  // body that followed (less when it closed early). Connections whose TLS
  // handshake failed sent nothing and are not listed.
  std::vector<std::string> Requests() const;

  // The text of each synthesis request, as the speech service reads it (tex
  // decoded twice); empty for one it cannot decode.
  std::vector<std::u16string> ReadTexts() const;

  // The host name each of those connections asked for in its TLS handshake
  // (SNI), in the same order; empty text for none.
  std::vector<std::string> ServerNames() const;

 private:
  void Serve();
  void Handle(int socket);
  bool Expired(std::chrono::steady_clock::time_point deadline) const;
  // Whether a request that has just come is within the requests a second;
  // counts it if so. With mutex_ held.
  bool AnswerInThisSecond();

  std::vector<ReplyScript> replies_;
  bool speechServiceLimits_ = false;
  bool concurrentConnections_ = false;
  std::size_t requestsPerSecond_ = 0;
  std::chrono::steady_clock::time_point started_;
  SSL_CTX* context_ = nullptr;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::vector<std::u16string> readTexts_;
  std::vector<std::string> serverNames_;
  std::int64_t second_ = -1;          // the second whose requests are counted
  std::size_t answeredInSecond_ = 0;  // the requests answered in it
  std::thread thread_;
};

// A loopback port on which nothing listens: connecting there is refused.
std::uint16_t ClosedPort();

// 127.0.0.1 at the given port (0: any free one, when binding).
sockaddr_in LoopbackAddress(std::uint16_t port);

}  // namespace quillora::wire
