/*
 * Binds a listener to a free loopback port with a backlog of 0 and never accepts. It then opens
 * four connections to that port, so the accept queue is already full when a test connects.
 */
#include "tests/support/wire/NeverAccepting.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/support/wire/FakeService.h"

namespace quillora::wire {

NeverAccepting::NeverAccepting() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  ::bind(listener_, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  ::listen(listener_, 0);
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  // The connects are non-blocking, so each returns at once and the constructor never waits on a
  // handshake.
  for (int& filler : fillers_) {
    filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    ::connect(filler, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  }
}

NeverAccepting::~NeverAccepting() {
  for (int filler : fillers_) ::close(filler);
  ::close(listener_);
}

}  // namespace quillora::wire
