#include "bench/support/RatioReport.h"

#include <unistd.h>

#include "bench/support/RatioTable.h"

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
  PrintRatioHeading();
  for (const RatioGoal& goal : Goals()) {
    const auto subject = seconds_.find(goal.subject);
    const auto baseline = seconds_.find(goal.baseline);
    if (subject == seconds_.end() || baseline == seconds_.end()) continue;  // filtered out
    const bool met = PrintRatio(goal.subject, goal.baseline, Median(subject->second) * 1e3,
                                Median(baseline->second) * 1e3, "ms", goal.goal);
    missed += met ? 0 : 1;
  }
  return missed;
}

}  // namespace quillora::bench
