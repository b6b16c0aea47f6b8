// The runner of every Google Benchmark program here: the usual flags, then the
// ratio table. A missed goal is reported, not an error: the other benchmarks
// still run.
#include <benchmark/benchmark.h>

#include "bench/support/EndOfRun.h"
#include "bench/support/RatioReport.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  quillora::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  quillora::bench::RunEndOfRunActions();
  benchmark::Shutdown();
  return 0;
}
