/*
 * Accepts loopback TCP connections on a port fixed at construction and, one at a time on a
 * background thread, copies bytes both ways between each client and the upstream port current when
 * it was accepted. Serve polls the listener and hands each accepted socket to Forward, which
 * returns once both directions have ended or the relay is stopping. The destructor sets stopping_,
 * which both loops check after every 50 ms slice.
 */
#include "bench/soak/LoopbackRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "tests/support/wire/FakeService.h"

namespace quillora::bench {

namespace {

constexpr int kSliceMs = 50;  // waits are cut into slices to notice the end

// Loops over short writes; a write returning 0 or an error gives false, and the caller then ends
// that direction.
bool WriteAll(int fd, const char* data, ssize_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, data, static_cast<std::size_t>(size));
    if (written <= 0) return false;
    data += written;
    size -= written;
  }
  return true;
}

}  // namespace

LoopbackRelay::LoopbackRelay() {
  listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = wire::LoopbackAddress(0);
  socklen_t length = sizeof address;
  if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(listener_, 8) != 0) {
    throw std::runtime_error("relay: cannot listen");
  }
  // Binding port 0 let the kernel choose a free port; getsockname read the chosen one back.
  port_ = ntohs(address.sin_port);
  // Started last, so Serve only ever sees a listening socket.
  thread_ = std::thread([this] { Serve(); });
}

LoopbackRelay::~LoopbackRelay() {
  stopping_ = true;
  thread_.join();
  close(listener_);
}

void LoopbackRelay::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (poll(&waiting, 1, kSliceMs) != 1) continue;
    const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Forward(client);
    close(client);
  }
}

void LoopbackRelay::Forward(int client) {
  const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const sockaddr_in address = wire::LoopbackAddress(upstream_);
  if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (server >= 0) close(server);
    return;
  }
  // Each direction ends with its sender's close, passed on as a half close.
  pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  // Side 0 reads the client and writes to the server, side 1 the reverse; when the client closes
  // after its request, read gives 0, open[0] falls and the server gets SHUT_WR while its reply
  // still flows back.
  const int peer[2] = {server, client};
  bool open[2] = {true, true};
  char buffer[16 * 1024];
  while (!stopping_ && (open[0] || open[1])) {
    for (int side = 0; side < 2; ++side) ends[side].events = open[side] ? POLLIN : 0;
    if (poll(ends, 2, kSliceMs) <= 0) continue;
    for (int side = 0; side < 2; ++side) {
      if (!open[side] || (ends[side].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      const ssize_t got = read(ends[side].fd, buffer, sizeof buffer);
      if (got <= 0 || !WriteAll(peer[side], buffer, got)) {
        open[side] = false;
        shutdown(peer[side], SHUT_WR);
      }
    }
  }
  close(server);
}

}  // namespace quillora::bench
