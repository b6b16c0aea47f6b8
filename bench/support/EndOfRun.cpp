/*
 * Stores teardown actions in a function-local vector, run newest first.
 */
#include "bench/support/EndOfRun.h"

#include <vector>

namespace quillora::bench {

namespace {

std::vector<std::function<void()>>& Actions() {
  static std::vector<std::function<void()>> actions;
  return actions;
}

}  // namespace

void AtEndOfRun(std::function<void()> action) { Actions().push_back(std::move(action)); }

void RunEndOfRunActions() {
  while (!Actions().empty()) {
    // Popped before the call, so an action that registers another sees it run next.
    const std::function<void()> action = std::move(Actions().back());
    Actions().pop_back();
    action();
  }
}

}  // namespace quillora::bench
