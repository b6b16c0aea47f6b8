// Wall-clock and tick readings. The wall clock is an interface so that tests
// can hand the program any moment, or a sequence of them.
#pragma once

#include <cstdint>

namespace quillora {

struct LocalDateTime {
  int year = 1899, month = 12, day = 30;
  int hour = 0, minute = 0, second = 0, millisecond = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  // The local date and time now.
  virtual LocalDateTime Now() const = 0;
};

// The system's local time.
const Clock& SystemClock();

// Whole days from 1899-12-30 to the given date (proleptic Gregorian).
std::int64_t DaysSince18991230(int year, int month, int day);

// Milliseconds of a steady counter, as a 32-bit wrap-around value.
std::int32_t TickCount32();

// Nanoseconds of a steady high-resolution counter.
std::uint64_t PerformanceCounter();

}  // namespace quillora
