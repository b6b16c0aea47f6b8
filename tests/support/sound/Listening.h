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
