/*
 * Assumes each remaining piece takes the average time of those done, and writes the estimate in
 * Chinese minutes and seconds.
 */
#include "synthesis/TimeLeft.h"

namespace quillora {

std::optional<std::chrono::seconds> TimeLeft(std::size_t done, std::size_t all,
                                             std::chrono::steady_clock::duration elapsed) {
  if (done == 0 || done > all) return std::nullopt;
  // Example: 3 of 10 done in 30 s gives 30 s × 7 / 3 = 70 s; multiplying first keeps the fraction
  // until the cast truncates it.
  const auto rest = static_cast<std::chrono::steady_clock::rep>(all - done);
  const auto pieces = static_cast<std::chrono::steady_clock::rep>(done);
  return std::chrono::duration_cast<std::chrono::seconds>(elapsed * rest / pieces);
}

std::u16string TimeLeftText(std::chrono::seconds left) {
  const auto count = left.count();
  const auto digits = [](long long number, std::size_t width) {
    std::string text = std::to_string(number);
    if (text.size() < width) text.insert(0, width - text.size(), '0');
    return std::u16string(text.begin(), text.end());
  };
  // Seconds are padded to two digits only after minutes: 125 s reads 2分05秒, 59 s reads 59秒.
  if (count < 60) return digits(count, 1) + u"秒";
  return digits(count / 60, 1) + u"分" + digits(count % 60, 2) + u"秒";
}

}  // namespace quillora
