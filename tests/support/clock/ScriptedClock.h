// The wall clock that tests and fuzzers hand the program: it gives its
// scripted moments in order, then the last one at every further reading, and
// counts the readings.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/clock/Clock.h"

namespace quillora {

class ScriptedClock final : public Clock {
 public:
  // The moment the tests' stored tokens and expiry times count from.
  static constexpr LocalDateTime kDefaultMoment{2018, 2, 7, 12, 0, 0, 0};

  explicit ScriptedClock(LocalDateTime moment = kDefaultMoment);
  // At least one reading.
  explicit ScriptedClock(std::vector<LocalDateTime> readings);

  LocalDateTime Now() const override;

  // Every later reading gives this moment.
  void Set(LocalDateTime moment);

  // Every reading so far, before and after a Set.
  std::size_t Readings() const { return taken_; }

 private:
  std::vector<LocalDateTime> script_;
  mutable std::size_t taken_ = 0;
};

}  // namespace quillora
