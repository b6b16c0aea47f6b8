/*
 * Turns clock readings into whole local seconds: days since 1899-12-30 times 86400, plus the hour,
 * minute and second, with milliseconds dropped.
 */
#include "token/SecondsNow.h"

namespace quillora {

std::int64_t SecondsNow(const Clock& clock) {
  const LocalDateTime timeOfDay = clock.Now();
  const LocalDateTime date = clock.Now();
  return DaysSince18991230(date.year, date.month, date.day) * 86400 + std::int64_t{timeOfDay.hour} * 3600 +
         std::int64_t{timeOfDay.minute} * 60 + timeOfDay.second;
}

}  // namespace quillora
