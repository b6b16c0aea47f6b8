// Start-up: process start to the main window mapped, and resident memory once
// it is up, for the program against a minimal Qt window, runs interleaved on a
// private Xvfb display.
//
//   quillora_bench_startup [--runs N] PROGRAM BASELINE
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/startup/MapWatcher.h"
#include "bench/support/RatioTable.h"
#include "tests/support/display/XServer.h"

namespace quillora::bench {

namespace {

constexpr double kTimeGoal = 1.25;
constexpr double kMemoryGoal = 1.3;
// Long enough for the first paint and the work queued behind it.
constexpr std::chrono::milliseconds kSettle{500};

int Run(int runs, const std::string& program, const std::string& baseline) {
  const testing::XServer display("1280x1024x24");
  if (display.Display().empty()) throw std::runtime_error("Xvfb did not start: " + display.Log());
  MapWatcher watcher(display.Display());
  // One unmeasured run each fills the page cache and the font cache.
  watcher.Launch(program, kSettle);
  watcher.Launch(baseline, kSettle);

  std::vector<double> programSeconds, baselineSeconds;
  std::vector<double> programKiB, baselineKiB;
  for (int run = 0; run < runs; ++run) {
    const LaunchFigures a = watcher.Launch(program, kSettle);
    const LaunchFigures b = watcher.Launch(baseline, kSettle);
    std::printf("run %2d: program %7.1f ms %7ld KiB   baseline %7.1f ms %7ld KiB\n", run + 1, a.secondsToMap * 1e3,
                a.residentKiB, b.secondsToMap * 1e3, b.residentKiB);
    programSeconds.push_back(a.secondsToMap);
    baselineSeconds.push_back(b.secondsToMap);
    programKiB.push_back(a.residentKiB);
    baselineKiB.push_back(b.residentKiB);
  }
  std::printf("\nmedians of %d runs on display %s\n", runs, display.Display().c_str());
  PrintRatioHeading();
  PrintRatio("start-up to window mapped", "a label window, start-up to mapped", Median(programSeconds) * 1e3,
             Median(baselineSeconds) * 1e3, "ms", kTimeGoal);
  PrintRatio("resident memory (VmRSS)", "a label window's resident memory", Median(programKiB), Median(baselineKiB),
             "KiB", kMemoryGoal);
  return 0;
}

}  // namespace

}  // namespace quillora::bench

int main(int argc, char** argv) {
  int runs = 11;
  int at = 1;
  if (argc > 2 && std::strcmp(argv[1], "--runs") == 0) {
    runs = std::max(1, std::atoi(argv[2]));
    at = 3;
  }
  if (argc - at != 2) {
    std::fprintf(stderr, "usage: %s [--runs N] PROGRAM BASELINE\n", argv[0]);
    return 2;
  }
  try {
    return quillora::bench::Run(runs, argv[at], argv[at + 1]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
