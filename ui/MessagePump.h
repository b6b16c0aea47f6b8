// Waiting while the window stays responsive.
#pragma once

#include <cstdint>
#include <functional>

namespace quillora {

// Pumps the window's messages over and over, without sleeping, until the tick
// reading has moved on by at least `milliseconds` from the first reading
// (32-bit wrap-around difference, taken as signed). Ends early when a reading
// is below the first in a signed comparison: the counter passed 2^31 or went
// back. Pumps at least once.
void PumpMessagesFor(std::int32_t milliseconds, const std::function<std::int32_t()>& tick,
                     const std::function<void()>& pumpMessages);

}  // namespace quillora
