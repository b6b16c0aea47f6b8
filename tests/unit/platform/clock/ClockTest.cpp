/*
 * Pins DaysSince18991230 to fixed day counts, including a negative one before its epoch.
 */
#include "platform/clock/Clock.h"

#include <gtest/gtest.h>

namespace quillora {
namespace {

TEST(DaysSince18991230, CountsFromTheEpoch) {
  EXPECT_EQ(DaysSince18991230(1899, 12, 30), 0);
  EXPECT_EQ(DaysSince18991230(1899, 12, 29), -1);
  // Traced from the epoch, 31 December is 1, 31 January is 32 and 28 February is 60, so 1 March is
  // 61.
  EXPECT_EQ(DaysSince18991230(1900, 3, 1), 61);  // 1900 is no leap year
  EXPECT_EQ(DaysSince18991230(2018, 2, 7), 43138);
  EXPECT_EQ(DaysSince18991230(2018, 3, 7), 43166);
}

}  // namespace
}  // namespace quillora
