// What the benchmarks that listen share. The program's side runs in a fresh
// process, a client of the benchmark's private sound server, idles in its
// event loop between its clicks and prints when it did what; the benchmark
// hears the server's monitor from its own process, whose memory and threads
// are not the program's.
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <chrono>
#include <optional>

#include "tests/support/sound/SoundServer.h"

namespace quillora::bench {

// The environment of a process whose sound goes to the server.
QProcessEnvironment SoundClientEnvironment(const testing::SoundServer& server);

struct Ran {
  testing::SoundClock::time_point started;  // just before the process was started
  QByteArray output;                        // its standard output
};

// Runs the program to its end; nullopt, with `what` named on the standard
// error, when it failed or did not end within minutes. Its standard error
// is passed on.
std::optional<Ran> RunToEnd(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& environment, const char* what);

// A moment as it passes between processes: the steady clock is the machine's.
long long Ticks(testing::SoundClock::time_point moment);
testing::SoundClock::time_point FromTicks(long long ticks);

// How long after `from` the first sound was heard, if within `listen`.
std::optional<double> MillisecondsToSound(testing::MonitorRecording& monitor, testing::SoundClock::time_point from,
                                          testing::SoundClock::duration listen);

double Milliseconds(testing::SoundClock::duration duration);

// The program's side waits in its event loop, as the program would.
void Idle(std::chrono::milliseconds duration);

}  // namespace quillora::bench
