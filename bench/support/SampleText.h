// Text like the program is given: lines of Chinese and ASCII mixed, CR LF
// breaks, the same every run.
#pragma once

#include <cstddef>
#include <string>

namespace quillora::bench {

// Exactly `units` UTF-16 units; never ends inside a CR LF pair.
std::u16string MixedText(std::size_t units);

}  // namespace quillora::bench
