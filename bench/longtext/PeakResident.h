// The highest resident memory of this process over a span, sampled on a
// thread of its own, so that a window thread busy with its work is sampled
// all the same.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>

namespace quillora::bench {

class PeakResident {
 public:
  // Samples from now on, every period.
  explicit PeakResident(std::chrono::milliseconds period);
  ~PeakResident();
  PeakResident(const PeakResident&) = delete;
  PeakResident& operator=(const PeakResident&) = delete;

  // Ends the sampling (a last sample taken) and returns the highest VmRSS
  // sampled, in KiB.
  long StopKiB();

 private:
  void Sample();

  std::atomic<bool> stopping_{false};
  long peakKiB_ = -1;
  std::thread sampler_;
};

}  // namespace quillora::bench
