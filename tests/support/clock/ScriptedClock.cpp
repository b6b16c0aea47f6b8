/*
 * Plays back its readings in order and then repeats the last one, counting each reading even from
 * a const Now.
 */
#include "tests/support/clock/ScriptedClock.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace quillora {

ScriptedClock::ScriptedClock(LocalDateTime moment) : script_{moment} {}

ScriptedClock::ScriptedClock(std::vector<LocalDateTime> readings) : script_(std::move(readings)) {
  if (script_.empty()) throw std::invalid_argument("a clock needs at least one reading");
}

// With three readings, the fourth and later calls give the third, because the index is min(3, 2) =
// 2; after Set the script has one entry, so the index is always 0.
LocalDateTime ScriptedClock::Now() const { return script_[std::min(taken_++, script_.size() - 1)]; }

void ScriptedClock::Set(LocalDateTime moment) { script_.assign(1, moment); }

}  // namespace quillora
