/*
 * Checks the estimate of remaining time: each piece still to do takes the average time of the
 * pieces done. TimeLeftText writes whole seconds as "N秒" under a minute, or as "M分SS秒" above.
 */
#include "synthesis/TimeLeft.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "platform/codepage/Utf.h"

namespace quillora {
namespace {

using namespace std::chrono_literals;

struct TimeLeftCase {
  std::size_t done, all;
  std::chrono::milliseconds elapsed;
  std::optional<std::string> text;  // none: nothing to tell yet
};

class TimeLeftTest : public ::testing::TestWithParam<TimeLeftCase> {};

TEST_P(TimeLeftTest, TheRestTakesAsLongEachAsThePiecesSoFar) {
  const TimeLeftCase& which = GetParam();
  const std::optional<std::chrono::seconds> left = TimeLeft(which.done, which.all, which.elapsed);
  ASSERT_EQ(left.has_value(), which.text.has_value());
  if (left) {
    EXPECT_EQ(ToUtf8(TimeLeftText(*left)), *which.text);
  }
}

// Worked example: 2 of 10 done in 30s leaves 8 × 15s = 120s, shown as "2分00秒". 1 of 2 done in
// 61.5s shows 61s. With none done, or more done than all, there is no estimate.
INSTANTIATE_TEST_SUITE_P(Cases, TimeLeftTest,
                         ::testing::Values(TimeLeftCase{0, 5, 10s, std::nullopt}, TimeLeftCase{1, 5, 10s, "40秒"},
                                           TimeLeftCase{3, 4, 177s, "59秒"}, TimeLeftCase{2, 10, 30s, "2分00秒"},
                                           TimeLeftCase{1, 100, 3s, "4分57秒"}, TimeLeftCase{1, 2, 61500ms, "1分01秒"},
                                           TimeLeftCase{7, 7, 70s, "0秒"}, TimeLeftCase{8, 7, 70s, std::nullopt}));

}  // namespace
}  // namespace quillora
