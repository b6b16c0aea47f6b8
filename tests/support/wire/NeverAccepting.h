// A loopback listener that never accepts, its queue filled at once: a further
// connection's handshake gets no answer, as from an address that drops every
// packet.
#pragma once

#include <cstdint>

namespace quillora::wire {

class NeverAccepting {
 public:
  NeverAccepting();
  ~NeverAccepting();
  NeverAccepting(const NeverAccepting&) = delete;
  NeverAccepting& operator=(const NeverAccepting&) = delete;

  std::uint16_t Port() const { return port_; }

 private:
  int listener_;
  int fillers_[4] = {};
  std::uint16_t port_ = 0;
};

}  // namespace quillora::wire
