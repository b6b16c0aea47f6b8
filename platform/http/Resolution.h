// Name resolution that a request can give up on: the system resolver cannot
// be interrupted, so it runs on a thread of its own that is left to finish
// by itself when the request's deadline passes first.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "platform/http/Sender.h"

namespace quillora::http {

// A host's addresses in the order they are to be tried.
using Addresses = std::vector<boost::asio::ip::tcp::endpoint>;

// The addresses of the host, or a Network failure (not resolved) or a Timeout
// failure (not resolved before the deadline).
std::variant<Addresses, Failure> ResolveBefore(const std::string& host, std::uint16_t port,
                                               std::chrono::steady_clock::time_point deadline);

// Where a client's connect step gets its addresses: ResolveBefore, or in
// tests addresses of their choosing.
using Resolver = std::function<std::variant<Addresses, Failure>(const std::string& host, std::uint16_t port,
                                                                std::chrono::steady_clock::time_point deadline)>;

}  // namespace quillora::http
