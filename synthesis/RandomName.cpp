#include "synthesis/RandomName.h"

#include <cstdint>
#include <random>
#include <string_view>

#include "platform/clock/Clock.h"

namespace quillora {

std::u16string MakeRandomName() {
  constexpr std::u16string_view kLetters = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  std::mt19937 generator(static_cast<std::uint32_t>(PerformanceCounter()));
  std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
  std::u16string name;
  for (std::size_t i = 0; i < kRandomNameLength; ++i) name += kLetters[pick(generator)];
  return name;
}

}  // namespace quillora
