// How much memory the process's C++ allocations (operator new) hold: linking
// this file replaces the global operator new and delete with counting ones.
#pragma once

#include <cstddef>

namespace quillora {

// Measures from its construction: the most bytes held at any moment beyond
// those held when it started, by every thread of the process.
class AllocationMeter {
 public:
  AllocationMeter();
  std::size_t PeakGrowth() const;

 private:
  std::size_t start_;
};

}  // namespace quillora
