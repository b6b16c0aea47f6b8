// How much text the program places in the text box.
#pragma once

#include <cstddef>

namespace quillora {

// The most the program places, in UTF-16 units of the content: as much as the
// box holds while a key still answers at once.
inline constexpr std::size_t kMemoCapacity = std::size_t{8} << 20;

inline constexpr char16_t kMemoCapacityMessage[] = u"Text exceeds memo capacity";

}  // namespace quillora
