/*
 * Checks SecondsNow, which reads the clock twice. It counts seconds since 1899-12-30 00:00, taking
 * the time of day from the first reading and the date from the second, and drops milliseconds.
 */
#include "token/SecondsNow.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/support/clock/ScriptedClock.h"

namespace quillora {
namespace {

struct SecondsCase {
  const char* what;
  LocalDateTime first;
  LocalDateTime second;
  std::int64_t seconds;
};

void PrintTo(const SecondsCase& c, std::ostream* out) { *out << c.what; }

class SecondsNowCases : public testing::TestWithParam<SecondsCase> {};

TEST_P(SecondsNowCases, TakesTheTimeOfDayFirstAndTheDaySecond) {
  // ScriptedClock returns the listed readings in order, and the test requires exactly two
  // readings.
  const ScriptedClock clock(std::vector<LocalDateTime>{GetParam().first, GetParam().second});
  EXPECT_EQ(SecondsNow(clock), GetParam().seconds);
  EXPECT_EQ(clock.Readings(), 2u);
}

// For acrossMidnight, midnight of the 8th is 3727166400 − 43200 + 86400 = 3727209600, and adding
// 86399 gives 3727295999. Results are signed 64-bit, so a time before day zero is negative.
INSTANTIATE_TEST_SUITE_P(
    Readings, SecondsNowCases,
    testing::Values(
        SecondsCase{"dayZero", {1899, 12, 30, 0, 0, 0}, {1899, 12, 30, 0, 0, 0}, 0},
        SecondsCase{"noon", {2018, 2, 7, 12, 0, 0}, {2018, 2, 7, 12, 0, 0}, 3727166400},
        SecondsCase{"millisecondsDropped", {2018, 2, 7, 12, 0, 0, 999}, {2018, 2, 7, 12, 0, 0, 999}, 3727166400},
        // 23:59:59 on the 7th, then the date of the 8th.
        SecondsCase{"acrossMidnight", {2018, 2, 7, 23, 59, 59}, {2018, 2, 8, 0, 0, 0}, 3727295999},
        SecondsCase{"dateOfFirstAndTimeOfSecondIgnored", {1900, 1, 1, 10, 20, 30}, {2018, 2, 7, 5, 6, 7}, 3727160430},
        SecondsCase{"beforeDayZero", {1899, 12, 29, 23, 0, 0}, {1899, 12, 29, 23, 0, 0}, -3600},
        SecondsCase{"beyond32Bits", {9999, 12, 31, 23, 59, 59}, {9999, 12, 31, 23, 59, 59}, 255611462399}),
    [](const testing::TestParamInfo<SecondsCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
