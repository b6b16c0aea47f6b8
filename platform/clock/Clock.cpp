/*
 * Reads the local wall-clock time through one shared LocalClock behind the Clock interface, and
 * gives free functions for day counts and for steady-clock readings in milliseconds and
 * nanoseconds.
 */
#include "platform/clock/Clock.h"

#include <chrono>
#include <ctime>

namespace quillora {

namespace {

class LocalClock final : public Clock {
 public:
  LocalDateTime Now() const override {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The reentrant conversions below fill this local tm instead of a shared static one.
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &seconds);
#else
    localtime_r(&seconds, &local);
#endif
    // Taken from the same instant as the seconds; before 1970 the remainder is negative, so -250
    // becomes 750 below.
    const auto milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    // tm counts years from 1900 and months from 0.
    return {local.tm_year + 1900,
            local.tm_mon + 1,
            local.tm_mday,
            local.tm_hour,
            local.tm_min,
            local.tm_sec,
            static_cast<int>(milliseconds < 0 ? milliseconds + 1000 : milliseconds)};
  }
};

}  // namespace

const Clock& SystemClock() {
  static const LocalClock clock;
  return clock;
}

std::int64_t DaysSince18991230(int year, int month, int day) {
  using namespace std::chrono;
  // Example: 1900-01-01 minus 1899-12-30 gives 2.
  const sys_days date = std::chrono::year(year) / std::chrono::month(static_cast<unsigned>(month)) /
                        std::chrono::day(static_cast<unsigned>(day));
  const sys_days epoch = std::chrono::year(1899) / December / 30;
  return (date - epoch).count();
}

std::int32_t TickCount32() {
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
  // Keeps the low 32 bits, so a count of 2^31 ms reads as INT32_MIN.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(ms));
}

std::uint64_t PerformanceCounter() {
  return static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
}

}  // namespace quillora
