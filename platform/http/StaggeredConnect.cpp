#include "platform/http/StaggeredConnect.h"

#include <boost/asio/steady_timer.hpp>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace quillora::http {
namespace {

namespace asio = boost::asio;
using asio::ip::tcp;
using boost::system::error_code;

// One race between the attempts; every handler runs on the calling thread.
class AttemptRace {
 public:
  AttemptRace(asio::io_context& io, const Addresses& addresses, std::chrono::steady_clock::time_point expiry)
      : io_(io), addresses_(addresses), stagger_(io), expiry_(io, expiry) {
    // Handlers refer to their socket by index; the sockets never move meanwhile.
    sockets_.reserve(addresses.size());
  }

  std::variant<tcp::socket, Failure> Run() {
    if (addresses_.empty()) return Failure{FailureKind::Network, 0, "the host has no address"};
    expiry_.async_wait([this](error_code error) {
      if (error) return;  // cancelled: the race is over
      timedOut_ = true;
      End();
    });
    StartNext();
    io_.restart();
    io_.run();
    if (winner_) return std::move(sockets_[*winner_]);
    if (timedOut_) return Failure{FailureKind::Timeout, 0, "no address answered within the connect time"};
    return Failure{FailureKind::Network, 0, lastError_.message()};
  }

 private:
  void StartNext() {
    const std::size_t index = sockets_.size();
    tcp::socket& socket = sockets_.emplace_back(io_);
    ++pending_;
    socket.async_connect(addresses_[index], [this, index](error_code error) { Finished(index, error); });
    if (sockets_.size() == addresses_.size()) return;
    stagger_.expires_after(kConnectAttemptDelay);
    stagger_.async_wait([this, index](error_code error) {
      // Not when cancelled, nor when a failure has started the next already.
      if (!error && !ended_ && sockets_.size() == index + 1) StartNext();
    });
  }

  void Finished(std::size_t index, error_code error) {
    --pending_;
    if (ended_) return;
    if (!error) {
      winner_ = index;
      End();
      return;
    }
    lastError_ = error;
    if (pending_ > 0) return;
    if (sockets_.size() < addresses_.size())
      StartNext();  // nothing left to wait for
    else
      End();
  }

  void End() {
    ended_ = true;
    stagger_.cancel();
    expiry_.cancel();
    for (std::size_t index = 0; index < sockets_.size(); ++index) {
      error_code ignored;
      if (index != winner_) sockets_[index].close(ignored);
    }
  }

  asio::io_context& io_;
  const Addresses& addresses_;
  std::vector<tcp::socket> sockets_;
  asio::steady_timer stagger_;
  asio::steady_timer expiry_;
  std::size_t pending_ = 0;
  bool ended_ = false;
  bool timedOut_ = false;
  std::optional<std::size_t> winner_;
  error_code lastError_;
};

}  // namespace

std::variant<tcp::socket, Failure> ConnectToFirstAnswering(asio::io_context& io, const Addresses& addresses,
                                                           std::chrono::steady_clock::time_point expiry) {
  return AttemptRace(io, addresses, expiry).Run();
}

}  // namespace quillora::http
