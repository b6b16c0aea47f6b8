// Names of the temporary audio files.
#pragma once

#include <cstddef>
#include <string>

namespace quillora {

// The letters of a name; the file adds ".mp3".
inline constexpr std::size_t kRandomNameLength = 30;

// kRandomNameLength letters drawn uniformly from A-Z and a-z by a generator reseeded from
// the performance counter at every call. Existing files are not consulted.
std::u16string MakeRandomName();

}  // namespace quillora
