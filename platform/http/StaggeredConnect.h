// Connecting to the first of a host's addresses that answers, in the manner of
// RFC 8305 (Happy Eyeballs): an address that drops every packet, such as a
// black-holed IPv6 route, costs the next address a short delay, not the whole
// connect time.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <variant>

#include "platform/http/Resolution.h"
#include "platform/http/Sender.h"

namespace quillora::http {

// How long an attempt has to itself before the next address is tried beside it.
inline constexpr std::chrono::milliseconds kConnectAttemptDelay{250};

// Tries the addresses in their order, each on a socket of its own: the next
// attempt starts kConnectAttemptDelay after the one before it, or at once when
// every attempt so far has failed. The first to connect is returned and the
// others are closed. Runs `io` on the calling thread until then, or until
// `expiry` (a Timeout failure); when every address has failed, a Network
// failure with the last one's reason.
std::variant<boost::asio::ip::tcp::socket, Failure> ConnectToFirstAnswering(
    boost::asio::io_context& io, const Addresses& addresses, std::chrono::steady_clock::time_point expiry);

}  // namespace quillora::http
