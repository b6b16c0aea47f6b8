// A loopback TCP relay with a fixed port in front of a service whose port
// changes: the fake service ends itself after a minute, and a window keeps the
// endpoint it was built with, so a long run swaps services behind the relay.
// Bytes pass unchanged (TLS goes end to end); one connection at a time.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace quillora::bench {

class LoopbackRelay {
 public:
  LoopbackRelay();
  ~LoopbackRelay();
  LoopbackRelay(const LoopbackRelay&) = delete;
  LoopbackRelay& operator=(const LoopbackRelay&) = delete;

  std::uint16_t Port() const { return port_; }
  // Connections accepted from now on go to this loopback port.
  void SetUpstream(std::uint16_t port) { upstream_ = port; }

 private:
  void Serve();
  void Forward(int client);

  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<std::uint16_t> upstream_{0};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace quillora::bench
