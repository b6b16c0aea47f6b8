#include "platform/http/Resolution.h"

#include <boost/asio/io_context.hpp>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace quillora::http {

namespace {

struct Resolved {
  Addresses addresses;
  boost::system::error_code error;
};

}  // namespace

std::variant<Addresses, Failure> ResolveBefore(const std::string& host, std::uint16_t port,
                                               std::chrono::steady_clock::time_point deadline) {
  // The thread owns everything it touches, so abandoning it is safe.
  auto promise = std::make_shared<std::promise<Resolved>>();
  std::future<Resolved> result = promise->get_future();
  std::thread([promise, host, service = std::to_string(port)] {
    boost::asio::io_context io;
    boost::asio::ip::tcp::resolver resolver(io);
    Resolved resolved;
    for (const auto& entry : resolver.resolve(host, service, resolved.error))
      resolved.addresses.push_back(entry.endpoint());
    promise->set_value(std::move(resolved));
  }).detach();

  if (result.wait_until(deadline) != std::future_status::ready)
    return Failure{FailureKind::Timeout, 0, "the host name was not resolved in time"};
  Resolved resolved = result.get();
  if (resolved.error) return Failure{FailureKind::Network, 0, resolved.error.message()};
  return std::move(resolved.addresses);
}

}  // namespace quillora::http
