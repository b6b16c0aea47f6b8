/*
 * Replaces the global operator new and delete so that each plain allocation adds its usable size
 * to a shared held counter and raises a shared peak. A meter records held at construction, resets
 * peak to that value, and reports how far peak has risen since.
 */
#include "tests/support/memory/AllocationMeter.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace quillora {
namespace {

std::atomic<std::size_t> held{0};
std::atomic<std::size_t> peak{0};

void* Allocate(std::size_t size) {
  // A zero-byte request still gets a distinct block, as operator new must return one.
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  // The usable size is counted rather than the requested one, so Release can subtract exactly the
  // same amount knowing only the block.
  const std::size_t usable = malloc_usable_size(block);
  const std::size_t now = held.fetch_add(usable) + usable;
  std::size_t seen = peak.load();
  // compare_exchange_weak reloads seen on failure, so the loop ends once peak is at least now.
  while (now > seen && !peak.compare_exchange_weak(seen, now)) {
  }
  return block;
}

void* AllocateOrNull(std::size_t size) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void Release(void* block) noexcept {
  if (block == nullptr) return;
  held.fetch_sub(malloc_usable_size(block));
  std::free(block);
}

}  // namespace

AllocationMeter::AllocationMeter() : start_(held.load()) { peak.store(start_); }

std::size_t AllocationMeter::PeakGrowth() const {
  const std::size_t highest = peak.load();
  return highest > start_ ? highest - start_ : 0;
}

}  // namespace quillora

// The aligned forms keep the library's own, which never reach these.
void* operator new(std::size_t size) { return quillora::Allocate(size); }
void* operator new[](std::size_t size) { return quillora::Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return quillora::AllocateOrNull(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return quillora::AllocateOrNull(size); }
void operator delete(void* block) noexcept { quillora::Release(block); }
void operator delete[](void* block) noexcept { quillora::Release(block); }
void operator delete(void* block, std::size_t) noexcept { quillora::Release(block); }
void operator delete[](void* block, std::size_t) noexcept { quillora::Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { quillora::Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { quillora::Release(block); }
