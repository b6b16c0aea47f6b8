// How long the rest of a synthesis of several pieces will take: as long each
// as the pieces so far took.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace quillora {

// `done` of `all` pieces took `elapsed`; no value before the first is done.
std::optional<std::chrono::seconds> TimeLeft(std::size_t done, std::size_t all,
                                             std::chrono::steady_clock::duration elapsed);

// "5秒", or from a minute on "2分05秒".
std::u16string TimeLeftText(std::chrono::seconds left);

}  // namespace quillora
