// What the window tests hear of the real player: a sound server of their own,
// named to this process's sound clients, and its monitor.
#pragma once

#include <QtTest>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "tests/support/sound/SoundServer.h"

namespace quillora::testing {

using namespace std::chrono_literals;

// From the first audible sample to the last.
struct Heard {
  SoundClock::time_point first;
  SoundClock::time_point last;
  SoundClock::duration Length() const { return last - first; }
};

// Processes events until then, looking at what the test watches between them.
inline void SleepUntil(SoundClock::time_point moment, const std::function<void()>& meanwhile = {}) {
  while (SoundClock::now() < moment) {
    QTest::qWait(5);
    if (meanwhile) meanwhile();
  }
}

class Listening {
 public:
  Listening() { server_.UseInThisProcess(); }

  // The window's events are processed meanwhile, as the program's loop would.
  std::optional<Heard> Between(SoundClock::time_point from, SoundClock::time_point to,
                               const std::function<void()>& meanwhile = {}) {
    SleepUntil(to, meanwhile);
    const auto first = monitor_.FirstSound(from, to);
    if (!first) return std::nullopt;
    return Heard{*first, *monitor_.LastSound(from, to)};
  }

  // Processes events until a sound after `from` has been heard, or until the
  // deadline: a loaded machine may start a sound late, never early.
  bool HeardBy(SoundClock::time_point from, SoundClock::time_point deadline) {
    for (auto to = SoundClock::now();; to += 50ms) {
      // Past the span by as much as the recording needs to have it all, so
      // that the look at it does not hold the window's events back.
      SleepUntil(to + 200ms);
      if (monitor_.FirstSound(from, to)) return true;
      if (to >= deadline) return false;
    }
  }

 private:
  SoundServer server_;
  MonitorRecording monitor_{server_};
};

// Started by a test's initTestCase; a server that cannot start fails the test.
inline std::unique_ptr<Listening> StartListening() {
  try {
    return std::make_unique<Listening>();
  } catch (const std::exception& error) {
    qWarning("%s", error.what());
    return nullptr;
  }
}

// tests/fixtures/hello.mp3 sounds this long, first audible sample to last.
inline constexpr auto kHelloSounds = 830ms;

// Heard once whole: not cut short, and not twice. A loaded machine may stretch
// the sound with a gap or two, never shorten it.
inline bool HelloHeardWhole(const std::optional<Heard>& heard) {
  return heard && heard->Length() > kHelloSounds - 120ms && heard->Length() < kHelloSounds + 400ms;
}

inline double Seconds(SoundClock::duration duration) { return std::chrono::duration<double>(duration).count(); }

}  // namespace quillora::testing
