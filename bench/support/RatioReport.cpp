#include "bench/support/RatioReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace quillora::bench {

namespace {

struct RatioGoal {
  std::string subject;
  std::string baseline;
  double goal;
};

std::vector<RatioGoal>& Goals() {
  static std::vector<RatioGoal> goals;
  return goals;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

bool RegisterRatio(std::string subject, std::string baseline, double goal) {
  Goals().push_back({std::move(subject), std::move(baseline), goal});
  return true;
}

RatioReporter::RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_Defaults : OO_Tabular) {}

void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
  ConsoleReporter::ReportRuns(runs);
  for (const Run& run : runs) {
    // Repetitions are kept one by one; the aggregates are recomputed here.
    if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
    // The time the benchmark declared: real time where other threads or the
    // network take part, otherwise the CPU time of the thread, which the
    // machine's other work disturbs less.
    const double time = run.run_name.time_type == "real_time" ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    seconds_[run.run_name.str()].push_back(time / benchmark::GetTimeUnitMultiplier(run.time_unit));
  }
}

int RatioReporter::PrintRatios() const {
  int missed = 0;
  std::printf("\n%-44s %-36s %12s %12s %7s %6s\n", "subject", "baseline", "subject", "baseline", "ratio", "goal");
  for (const RatioGoal& goal : Goals()) {
    const auto subject = seconds_.find(goal.subject);
    const auto baseline = seconds_.find(goal.baseline);
    if (subject == seconds_.end() || baseline == seconds_.end()) continue;  // filtered out
    const double a = Median(subject->second);
    const double b = Median(baseline->second);
    const double ratio = a / b;
    const bool met = ratio <= goal.goal;
    missed += met ? 0 : 1;
    std::printf("%-44s %-36s %9.3f ms %9.3f ms %7.3f %6.2f %s\n", goal.subject.c_str(), goal.baseline.c_str(), a * 1e3,
                b * 1e3, ratio, goal.goal, met ? "met" : "MISSED");
  }
  std::fflush(stdout);
  return missed;
}

}  // namespace quillora::bench
