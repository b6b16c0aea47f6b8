// The clock the token's expiry is counted in: local wall-clock seconds since
// 1899-12-30 00:00.
#pragma once

#include <cstdint>

#include "platform/clock/Clock.h"

namespace quillora {

// Reads the clock twice: the time of day first, the date second. A reading
// across midnight thus pairs the time before midnight with the day after it.
std::int64_t SecondsNow(const Clock& clock);

}  // namespace quillora
