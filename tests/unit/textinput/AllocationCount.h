// Every allocation of the test program that links AllocationCount.cpp is
// counted: the bytes held now, and the most held since the last reset.
#pragma once

#include <cstddef>

namespace quillora {

std::size_t AllocatedBytesNow();
std::size_t PeakAllocatedBytes();
// Starts a new peak from what is held now.
void RestartAllocationPeak();

}  // namespace quillora
