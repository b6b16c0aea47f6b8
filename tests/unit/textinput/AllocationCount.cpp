// The program's operator new and delete, counting; alone in their file, so
// that no caller is compiled where they could be inlined.
#include "tests/unit/textinput/AllocationCount.h"

#include <malloc.h>

#include <cstdlib>
#include <new>

namespace {

std::size_t liveBytes = 0;
std::size_t peakBytes = 0;

}  // namespace

void* operator new(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  liveBytes += malloc_usable_size(block);
  if (liveBytes > peakBytes) peakBytes = liveBytes;
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  liveBytes -= malloc_usable_size(block);
  std::free(block);
}

void operator delete(void* block, std::size_t) noexcept { operator delete(block); }

namespace quillora {

std::size_t AllocatedBytesNow() { return liveBytes; }
std::size_t PeakAllocatedBytes() { return peakBytes; }
void RestartAllocationPeak() { peakBytes = liveBytes; }

}  // namespace quillora
