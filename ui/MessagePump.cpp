/*
 * Busy-waits by pumping the window's messages until the tick reading has moved on by the given
 * milliseconds.
 */
#include "ui/MessagePump.h"

namespace quillora {

void PumpMessagesFor(std::int32_t milliseconds, const std::function<std::int32_t()>& tick,
                     const std::function<void()>& pumpMessages) {
  const std::int32_t first = tick();
  for (;;) {
    pumpMessages();
    const std::int32_t now = tick();
    // Unsigned subtraction keeps the difference right across a wrap: first -16, now 16 gives 32.
    const auto elapsed = static_cast<std::int32_t>(static_cast<std::uint32_t>(now) - static_cast<std::uint32_t>(first));
    if (elapsed >= milliseconds || now < first) return;
  }
}

}  // namespace quillora
