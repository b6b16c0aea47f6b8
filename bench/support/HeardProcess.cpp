/*
 * Helpers for benchmarks that time sound: running a child process with a private sound server's
 * client environment, capturing its output and start time, converting steady-clock points to
 * integer nanoseconds and back, and measuring from a moment to the first sound on a monitor
 * recording.
 */
#include "bench/support/HeardProcess.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <cstdio>

namespace quillora::bench {

namespace {

using namespace std::chrono_literals;

// The longest run, a long text's, takes under half a minute on an idle machine.
constexpr auto kRunBound = 3min;

}  // namespace

QProcessEnvironment SoundClientEnvironment(const testing::SoundServer& server) {
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // The server's variables override any of the same name inherited from this process.
  for (const auto& [name, value] : server.ClientEnvironment())
    environment.insert(QString::fromStdString(name), QString::fromStdString(value));
  return environment;
}

std::optional<Ran> RunToEnd(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment, const char* what) {
  QProcess process;
  process.setProcessEnvironment(environment);
  process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  // Taken just before start, so the measured time includes process creation.
  const testing::SoundClock::time_point started = testing::SoundClock::now();
  process.start(program, arguments);
  const int bound = static_cast<int>(std::chrono::milliseconds(kRunBound).count());
  // A timeout, a crash or a nonzero exit code all give nullopt; stderr went to this process's
  // stderr, stdout is returned.
  if (process.waitForFinished(bound) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0)
    return Ran{started, process.readAllStandardOutput()};
  std::fprintf(stderr, "%s failed\n", what);
  return std::nullopt;
}

long long Ticks(testing::SoundClock::time_point moment) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(moment.time_since_epoch()).count();
}

testing::SoundClock::time_point FromTicks(long long ticks) {
  return testing::SoundClock::time_point(std::chrono::nanoseconds(ticks));
}

std::optional<double> MillisecondsToSound(testing::MonitorRecording& monitor, testing::SoundClock::time_point from,
                                          testing::SoundClock::duration listen) {
  const auto sound = monitor.FirstSound(from, from + listen);
  if (!sound) return std::nullopt;
  return Milliseconds(*sound - from);
}

double Milliseconds(testing::SoundClock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

void Idle(std::chrono::milliseconds duration) {
  QEventLoop loop;
  QTimer::singleShot(duration, &loop, &QEventLoop::quit);
  // A nested event loop, unlike a sleep, lets queued Qt events and timers run while waiting.
  loop.exec();
}

}  // namespace quillora::bench
