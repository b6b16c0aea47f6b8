// What a benchmark program builds once and shares between runs is torn down
// at the end of its main, newest first, while Qt's own globals still stand:
// destroyed among the static objects, a widget would outlive the fonts it uses.
#pragma once

#include <functional>

namespace quillora::bench {

void AtEndOfRun(std::function<void()> action);
// Runs the actions in the reverse order of their registration; called by main.
void RunEndOfRunActions();

// A T made on first use, shared, and destroyed at the end of the run.
template <class T>
T& SharedUntilEndOfRun() {
  static T* const value = [] {
    T* made = new T();
    AtEndOfRun([made] { delete made; });
    return made;
  }();
  return *value;
}

}  // namespace quillora::bench
