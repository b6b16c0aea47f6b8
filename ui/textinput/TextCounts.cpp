#include "ui/textinput/TextCounts.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace quillora {

namespace {

struct RunCounts {
  std::uint32_t printable;  // above 0x20
  std::uint32_t high;       // 0x7F and above
};

// Branch-free and with narrow counters, so that the compiler vectorises it.
inline RunCounts CountRun(const char16_t* units, std::size_t size) {
  RunCounts counts{0, 0};
  for (std::size_t i = 0; i < size; ++i) {
    counts.printable += units[i] > 0x20;
    counts.high += units[i] >= 0x7F;
  }
  return counts;
}

std::u16string WithCount(std::u16string label, std::size_t count) {
  const std::string digits = std::to_string(count);
  label.append(digits.begin(), digits.end());
  return label;
}

}  // namespace

TextCounts CountCharacters(std::u16string_view text) {
  // Runs of a fixed length give the loop a trip count known at compile time,
  // which is what lets it vectorise at -O2; 32-bit counters cannot overflow in one run.
  constexpr std::size_t kRun = 4096;
  std::size_t printable = 0;
  std::size_t high = 0;
  while (!text.empty()) {
    const RunCounts run = text.size() >= kRun ? CountRun(text.data(), kRun) : CountRun(text.data(), text.size());
    printable += run.printable;
    high += run.high;
    text.remove_prefix(std::min(text.size(), kRun));
  }
  return {printable - high, high};
}

std::u16string LetterCountText(std::size_t letters) { return WithCount(u"字母数:", letters); }

std::u16string ChineseCountText(std::size_t chinese) { return WithCount(u"汉字数:", chinese); }

}  // namespace quillora
