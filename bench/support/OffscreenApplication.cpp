#include "bench/support/OffscreenApplication.h"

namespace quillora::bench {

QApplication& OffscreenApplication() {
  static int argc = 1;
  static char name[] = "quillora-bench";
  static char* argv[] = {name, nullptr};
  // Lives as long as the process: benchmarks run after main's locals are gone.
  static QApplication* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *application;
}

}  // namespace quillora::bench
