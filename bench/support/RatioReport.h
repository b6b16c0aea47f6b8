// Ratios between benchmarks of one run: each subject against the baseline
// measured beside it, and whether it stays within its goal.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace quillora::bench {

// Declares that `subject` is judged against `baseline` (benchmark names as
// registered); true, so that it can initialise a namespace-scope constant.
bool RegisterRatio(std::string subject, std::string baseline, double goal);

// Prints what the console reporter prints, keeps each benchmark's time per
// iteration and, at the end, the ratio of each registered pair's medians.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // In colour only on a terminal.
  RatioReporter();
  void ReportRuns(const std::vector<Run>& runs) override;
  // Returns the number of goals missed.
  int PrintRatios() const;

 private:
  std::map<std::string, std::vector<double>> seconds_;
};

}  // namespace quillora::bench
