// How much the process's allocations hold, as its allocator counts them: every
// malloc, GStreamer's and C++'s included, and nothing the allocator keeps back
// for later. Unlike resident memory, it does not depend on when freed memory
// goes back to the system, nor on the freed memory a sanitizer holds in
// quarantine.
#pragma once

#include <cstddef>

namespace quillora::testing {

std::size_t HeapInUse();

}  // namespace quillora::testing
