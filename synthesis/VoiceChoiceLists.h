// The items of the four choice boxes and those selected at the start: what a
// synthesis request may carry as vol, per, spd and pit. The window's
// definition lists the same; the console program offers these.
#pragma once

#include <array>
#include <string_view>

namespace quillora {

struct ChoiceList {
  std::array<std::string_view, 16> items;
  std::size_t count;
  std::string_view initial;
};

inline constexpr ChoiceList kVolumeList{
    {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15"}, 16, "5"};
// 0 ordinary female, 1 ordinary male, 3 度逍遥, 4 度丫丫.
inline constexpr ChoiceList kVoiceList{{"0", "1", "3", "4"}, 4, "0"};
inline constexpr ChoiceList kSpeedList{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 10, "5"};
inline constexpr ChoiceList kPitchList{{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 10, "5"};

}  // namespace quillora
