#include "bench/longtext/PeakResident.h"

#include <unistd.h>

#include <algorithm>

#include "bench/support/ResidentMemory.h"

namespace quillora::bench {

PeakResident::PeakResident(std::chrono::milliseconds period) {
  Sample();
  sampler_ = std::thread([this, period] {
    while (!stopping_) {
      std::this_thread::sleep_for(period);
      Sample();
    }
  });
}

PeakResident::~PeakResident() { StopKiB(); }

// Never called by two threads at once: before the sampler starts, on it,
// and after it has ended.
void PeakResident::Sample() { peakKiB_ = std::max(peakKiB_, ResidentKiB(getpid())); }

long PeakResident::StopKiB() {
  stopping_ = true;
  if (sampler_.joinable()) sampler_.join();
  Sample();
  return peakKiB_;
}

}  // namespace quillora::bench
