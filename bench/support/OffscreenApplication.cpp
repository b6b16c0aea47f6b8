/*
 * Builds the benchmark's one QApplication on its first call, returns that same one on every later
 * call, and leaves its deletion to AtEndOfRun.
 */
#include "bench/support/OffscreenApplication.h"

#include "bench/support/EndOfRun.h"

namespace quillora::bench {

QApplication& OffscreenApplication() {
  static int argc = 1;
  static char name[] = "quillora-bench";
  static char* argv[] = {name, nullptr};
  // Registered before any window, so destroyed after every one.
  static QApplication* const application = [] {
    // A platform the environment already names is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* made = new QApplication(argc, argv);
    AtEndOfRun([made] { delete made; });
    return made;
  }();
  return *application;
}

}  // namespace quillora::bench
