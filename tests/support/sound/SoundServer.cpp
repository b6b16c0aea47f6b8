#include "tests/support/sound/SoundServer.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace quillora::testing {

namespace {

using namespace std::chrono_literals;

// Where in this object's folder the launcher keeps the server: the launcher
// clears and makes it.
constexpr char kLauncherFolder[] = "server";
// The null sink's monitor, the server's one source.
constexpr char kMonitor[] = "@DEFAULT_MONITOR@";
constexpr auto kStartBound = 20s;
// Louder than this is sound: -60 dBFS.
constexpr int kSilence = 32;

using Environment = std::vector<std::pair<std::string, std::string>>;

// This process's environment with those entries set.
std::vector<std::string> EnvironmentWith(const Environment& entries) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (std::none_of(entries.begin(), entries.end(), [&name](const auto& set) { return set.first == name; }))
      result.push_back(text);
  }
  for (const auto& [name, value] : entries) result.push_back(name + "=" + value);
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> result;
  for (std::string& text : texts) result.push_back(text.data());
  result.push_back(nullptr);
  return result;
}

// Starts the program found on PATH with no standard input; its standard
// output goes to `output` and its standard error to `log`, where given.
pid_t Start(std::vector<std::string> arguments, std::vector<std::string> environment, int output,
            const std::filesystem::path& log) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, 1);
  if (!log.empty()) {
    posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (output < 0) posix_spawn_file_actions_adddup2(&actions, 2, 1);
  }
  std::vector<char*> argv = Pointers(arguments);
  std::vector<char*> envp = Pointers(environment);
  pid_t child = -1;
  const int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + arguments[0] + ": " + std::strerror(error));
  return child;
}

// Asks the child to end and waits for it, killing it when it does not. A
// child already reaped is left alone.
void End(pid_t child) {
  if (child <= 0 || ::waitpid(child, nullptr, WNOHANG) != 0) return;
  ::kill(child, SIGTERM);
  for (auto deadline = SoundClock::now() + 5s; SoundClock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    if (::waitpid(child, nullptr, WNOHANG) == child) return;
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

// Runs the launcher, tests/support/sound/sound-server, with the action on the
// folder and waits for it: what it printed, or a failure.
std::string RunLauncher(const char* action, const std::filesystem::path& folder) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the sound server");
  pid_t launcher = -1;
  try {
    launcher = Start({QUILLORA_SOUND_SERVER, action, folder.string()}, EnvironmentWith({}), channel[1], {});
  } catch (...) {
    ::close(channel[0]);
    ::close(channel[1]);
    throw;
  }
  ::close(channel[1]);
  std::string printed;
  char buffer[512];
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (count > 0)
      printed.append(buffer, static_cast<std::size_t>(count));
    else if (errno != EINTR)
      break;
  }
  ::close(channel[0]);
  int status = 0;
  while (::waitpid(launcher, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    throw std::runtime_error(std::string("sound-server ") + action + " failed");
  }
  return printed;
}

}  // namespace

SoundServer::SoundServer() {
  std::string pattern = (std::filesystem::temp_directory_path() / "quillora-sound-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no folder for the sound server");
  folder_ = pattern;
  try {
    std::istringstream lines(RunLauncher("start", folder_ / kLauncherFolder));
    for (std::string line; std::getline(lines, line);) {
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos) clientEnvironment_.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
  } catch (const std::runtime_error& error) {
    const std::string log = Log();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    throw std::runtime_error(error.what() + (": " + log));
  }
}

SoundServer::~SoundServer() {
  try {
    RunLauncher("stop", folder_ / kLauncherFolder);
  } catch (const std::runtime_error&) {
    // Nothing more to be done for a server that would not end.
  }
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::vector<std::pair<std::string, std::string>> SoundServer::ClientEnvironment() const { return clientEnvironment_; }

void SoundServer::UseInThisProcess() const {
  for (const auto& [name, value] : ClientEnvironment()) ::setenv(name.c_str(), value.c_str(), 1);
}

std::string SoundServer::Log() const {
  std::ifstream log(folder_ / kLauncherFolder / "log");
  return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
}

MonitorRecording::MonitorRecording(const SoundServer& server) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) throw std::runtime_error("no pipe for the recording");
  try {
    // Small fragments, so that each sample arrives soon after it was played.
    recorder_ = Start({"parec", "--raw", std::string("--device=") + kMonitor, "--format=s16le",
                       "--rate=" + std::to_string(kRate), "--channels=1", "--latency-msec=5"},
                      EnvironmentWith(server.ClientEnvironment()), channel[1], {});
  } catch (...) {
    ::close(channel[0]);
    ::close(channel[1]);
    throw;
  }
  ::close(channel[1]);
  reader_ = std::thread([this, output = channel[0]] { Record(output); });
  // A new null sink runs its first block, two seconds, before the monitor
  // carries anything.
  std::unique_lock lock(mutex_);
  for (const auto deadline = SoundClock::now() + kStartBound; samples_.empty();) {
    if (ended_ || SoundClock::now() > deadline) {
      lock.unlock();
      End(recorder_);
      reader_.join();
      throw std::runtime_error("the monitor gives no sound: " + server.Log());
    }
    lock.unlock();
    std::this_thread::sleep_for(5ms);
    lock.lock();
  }
}

MonitorRecording::~MonitorRecording() {
  End(recorder_);
  if (reader_.joinable()) reader_.join();
}

void MonitorRecording::Record(int output) {
  std::int16_t buffer[4096];
  std::size_t carried = 0;  // bytes of a sample cut by the last read
  char* bytes = reinterpret_cast<char*>(buffer);
  for (;;) {
    const ssize_t count = ::read(output, bytes + carried, sizeof buffer - carried);
    const auto now = SoundClock::now();
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    const std::size_t total = carried + static_cast<std::size_t>(count);
    const std::size_t whole = total / sizeof(std::int16_t);
    {
      const std::lock_guard lock(mutex_);
      samples_.insert(samples_.end(), buffer, buffer + whole);
      arrivals_.push_back({now, samples_.size()});
    }
    carried = total % sizeof(std::int16_t);
    if (carried != 0) bytes[0] = bytes[total - 1];
  }
  ::close(output);
  const std::lock_guard lock(mutex_);
  ended_ = true;
}

void MonitorRecording::WaitFor(SoundClock::time_point moment) {
  // A little past the moment, so that the origin around it is seen from both sides.
  const auto needed = moment + 100ms;
  for (const auto deadline = std::max(SoundClock::now(), needed) + kStartBound;;) {
    {
      const std::lock_guard lock(mutex_);
      if (!arrivals_.empty() && arrivals_.back().when >= needed) return;
      if (ended_) throw std::runtime_error("the recording ended early");
    }
    if (SoundClock::now() > deadline) throw std::runtime_error("the recording stalled");
    std::this_thread::sleep_for(5ms);
  }
}

SoundClock::time_point MonitorRecording::Origin(SoundClock::time_point around) const {
  // The sink may skip samples when it falls behind, so only arrivals near
  // the moment count.
  std::optional<SoundClock::time_point> origin;
  for (const Arrival& arrival : arrivals_) {
    if (arrival.when < around - 1s || arrival.when > around + 1s) continue;
    const auto estimate = arrival.when - std::chrono::duration_cast<SoundClock::duration>(
                                             std::chrono::duration<double>(double(arrival.samplesSoFar) / kRate));
    if (!origin || estimate < *origin) origin = estimate;
  }
  if (!origin) throw std::logic_error("no recording around that moment");
  return *origin;
}

std::size_t MonitorRecording::SampleAt(SoundClock::time_point moment) const {
  const double seconds = std::chrono::duration<double>(moment - Origin(moment)).count();
  return std::min(samples_.size(), static_cast<std::size_t>(std::max(0.0, seconds * kRate)));
}

SoundClock::time_point MonitorRecording::TimeOf(std::size_t sample, SoundClock::time_point around) const {
  const auto offset =
      std::chrono::duration_cast<SoundClock::duration>(std::chrono::duration<double>(double(sample) / kRate));
  // Once from the arrivals around the span, then from those around the sample itself.
  return Origin(Origin(around) + offset) + offset;
}

std::optional<SoundClock::time_point> MonitorRecording::FirstSound(SoundClock::time_point from,
                                                                   SoundClock::time_point to) {
  WaitFor(to);
  const std::lock_guard lock(mutex_);
  const auto begin = samples_.begin() + static_cast<std::ptrdiff_t>(SampleAt(from));
  const auto end = samples_.begin() + static_cast<std::ptrdiff_t>(SampleAt(to));
  const auto loud = std::find_if(begin, end, [](std::int16_t sample) { return std::abs(sample) > kSilence; });
  if (loud == end) return std::nullopt;
  return TimeOf(static_cast<std::size_t>(loud - samples_.begin()), from);
}

std::optional<SoundClock::time_point> MonitorRecording::LastSound(SoundClock::time_point from,
                                                                  SoundClock::time_point to) {
  WaitFor(to);
  const std::lock_guard lock(mutex_);
  const auto begin = samples_.rbegin() + static_cast<std::ptrdiff_t>(samples_.size() - SampleAt(to));
  const auto end = samples_.rbegin() + static_cast<std::ptrdiff_t>(samples_.size() - SampleAt(from));
  const auto loud = std::find_if(begin, end, [](std::int16_t sample) { return std::abs(sample) > kSilence; });
  if (loud == end) return std::nullopt;
  return TimeOf(static_cast<std::size_t>(samples_.rend() - loud) - 1, to);
}

}  // namespace quillora::testing
