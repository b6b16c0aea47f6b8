/*
 * Drives PumpMessagesFor with a scripted millisecond reading and a pump that only counts its
 * calls. Each case gives the readings and the number of pumps expected. The test also requires
 * exactly one more reading than pumps, one at the start and one after each pump, and the reading
 * lambda throws if the loop reads past the script.
 */
#include "ui/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace quillora {
namespace {

struct PumpCase {
  const char* what;
  std::int32_t milliseconds;
  // The reading after a pump is what decides whether another pump follows.
  std::vector<std::int32_t> readings;  // the first, then one after each pump
  int pumps;
};

void PrintTo(const PumpCase& c, std::ostream* out) { *out << c.what; }

class PumpMessagesForCases : public testing::TestWithParam<PumpCase> {};

TEST_P(PumpMessagesForCases, StopsAfterTheExpectedPump) {
  const auto& readings = GetParam().readings;
  std::size_t read = 0;
  int pumps = 0;
  PumpMessagesFor(
      GetParam().milliseconds,
      [&] {
        if (read == readings.size()) throw std::logic_error("read past the script");
        return readings[read++];
      },
      [&] { ++pumps; });
  EXPECT_EQ(pumps, GetParam().pumps);
  EXPECT_EQ(read, static_cast<std::size_t>(pumps) + 1);
}

constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// The loop always pumps once, and it stops when a reading is below the first or at least the
// requested milliseconds past it. From 1000 with 500: 1100 and 1499 go on, 1500 stops after 3
// pumps. With 500 and kMax-100, kMax goes on and kMin+50 stops, being below the first. With 0 or
// -1, one pump is made and then it stops.
INSTANTIATE_TEST_SUITE_P(
    Scripts, PumpMessagesForCases,
    testing::Values(PumpCase{"stopsAtTheRequestedTime", 500, {1000, 1100, 1499, 1500, 1600}, 3},
                    PumpCase{"stopsPastTheRequestedTime", 500, {1000, 1200, 1700, 1800}, 2},
                    PumpCase{"sameReadingKeepsPumping", 500, {7, 7, 7, 507, 600}, 3},
                    PumpCase{"readingBelowTheFirst", 500, {1000, 1200, 999, 5000}, 2},
                    PumpCase{"counterPassesTwoToTheThirtyOne", 500, {kMax - 100, kMax, kMin + 50, kMin + 900}, 2},
                    PumpCase{"negativeFirstReading", 500, {-100, 399, 400, 401}, 2},
                    PumpCase{"zeroPumpsOnce", 0, {5, 5, 5}, 1}, PumpCase{"negativePumpsOnce", -1, {5, 5, 5}, 1}),
    [](const testing::TestParamInfo<PumpCase>& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace quillora
