// A sound server of a test's own, and what a listener would hear from it:
// PulseAudio with one null sink as tests/support/sound/sound-server starts it
// for every test and script, ended with the object; and a recording of the
// sink's monitor, each sample placed in time.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace quillora::testing {

using SoundClock = std::chrono::steady_clock;

class SoundServer {
 public:
  // Starts the server and waits until it takes clients; throws
  // std::runtime_error with the server's log when it does not.
  SoundServer();
  ~SoundServer();
  SoundServer(const SoundServer&) = delete;
  SoundServer& operator=(const SoundServer&) = delete;

  // What a sound client needs in its environment to use this server alone.
  std::vector<std::pair<std::string, std::string>> ClientEnvironment() const;
  // Sets that environment in this process, before its first sound client.
  void UseInThisProcess() const;

  std::string Log() const;

 private:
  std::filesystem::path folder_;
  std::vector<std::pair<std::string, std::string>> clientEnvironment_;
};

// The monitor of the server's sink, recorded from construction (which waits
// for its first samples) to destruction. Queries wait until the recording
// reaches the end of the span they ask about.
class MonitorRecording {
 public:
  explicit MonitorRecording(const SoundServer& server);
  ~MonitorRecording();
  MonitorRecording(const MonitorRecording&) = delete;
  MonitorRecording& operator=(const MonitorRecording&) = delete;

  // When the first and the last sample above silence (kSilence of the .cpp) in the span
  // were played, if any was.
  std::optional<SoundClock::time_point> FirstSound(SoundClock::time_point from, SoundClock::time_point to);
  std::optional<SoundClock::time_point> LastSound(SoundClock::time_point from, SoundClock::time_point to);

  static constexpr int kRate = 48000;

 private:
  struct Arrival {
    SoundClock::time_point when;
    std::size_t samplesSoFar;
  };

  void Record(int output);
  void WaitFor(SoundClock::time_point moment);
  // When the recording's sample 0 was played, as seen from the arrivals
  // around that moment: a sample never arrives before it was played, so the
  // earliest of these estimates is the closest.
  SoundClock::time_point Origin(SoundClock::time_point around) const;
  std::size_t SampleAt(SoundClock::time_point moment) const;
  SoundClock::time_point TimeOf(std::size_t sample, SoundClock::time_point around) const;

  pid_t recorder_ = -1;
  std::thread reader_;
  mutable std::mutex mutex_;
  std::vector<std::int16_t> samples_;
  std::vector<Arrival> arrivals_;
  bool ended_ = false;
};

}  // namespace quillora::testing
