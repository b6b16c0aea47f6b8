// The built program as separate processes: one instance per user, a killed
// instance does not block the next start, and the media libraries wait for the
// first synthesis.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/instance/SingleInstance.h"

extern char** environ;

namespace quillora {
namespace {

using namespace std::chrono_literals;

pid_t StartProgram(const char* program = QUILLORA_PROGRAM) {
  char* arguments[] = {const_cast<char*>(program), nullptr};
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawn(&pid, program, nullptr, nullptr, arguments, environ), 0);
  return pid;
}

// The exit code once the process has ended within the time, else no value.
std::optional<int> WaitForExit(pid_t pid, std::chrono::milliseconds within) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::this_thread::sleep_for(20ms);
  }
  return std::nullopt;
}

// The program started through a command that changes how it runs (another
// user, another mount table), the program's path last. It leads a process
// group of its own, so that KillGroup also reaches a program that a wrapper
// started as its child.
pid_t StartProgramUnder(std::vector<std::string> command) {
  command.push_back(QUILLORA_PROGRAM);
  std::vector<char*> arguments;
  for (std::string& argument : command) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  ::posix_spawnattr_setpgroup(&attributes, 0);
  pid_t pid = 0;
  EXPECT_EQ(::posix_spawnp(&pid, arguments[0], nullptr, &attributes, arguments.data(), environ), 0);
  ::posix_spawnattr_destroy(&attributes);
  return pid;
}

void KillGroup(pid_t leader) {
  ::kill(-leader, SIGKILL);
  ::waitpid(leader, nullptr, 0);
}

// As an ordinary user without a passwd entry, as the suite may run as root.
std::vector<std::string> AsUser(uid_t uid) {
  const std::string id = std::to_string(uid);
  return {"setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", "--"};
}

const std::filesystem::path kLockName(u"文本语音合成系统.lock");

// Whether a process holds the claim of that lock file, read from the kernel's
// table of file locks. A probe that tried the lock itself would hold it for a
// moment and turn away a program that made its claim just then.
bool LockIsHeld(const std::filesystem::path& lockFile) {
  struct stat status {};
  if (::stat(lockFile.c_str(), &status) != 0) return false;
  // A lock's line names its file as major:minor:inode, the first two in hex:
  // "1: FLOCK  ADVISORY  WRITE 1234 fe:01:5678 0 EOF".
  char file[64];
  std::snprintf(file, sizeof file, " %02x:%02x:%ju ", major(status.st_dev), minor(status.st_dev),
                static_cast<std::uintmax_t>(status.st_ino));
  std::ifstream locks("/proc/locks");
  for (std::string line; std::getline(locks, line);) {
    if (line.find(" FLOCK ") != std::string::npos && line.find(file) != std::string::npos) return true;
  }
  return false;
}

bool ClaimIsHeld() { return LockIsHeld(UserRuntimeFolder() / kLockName); }

bool WaitUntilLocked(pid_t pid, const std::filesystem::path& lockFile) {
  for (int attempt = 0; attempt < 500; ++attempt) {
    if (LockIsHeld(lockFile)) return true;
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

bool WaitUntilClaimed(pid_t pid) { return WaitUntilLocked(pid, UserRuntimeFolder() / kLockName); }

void Kill(pid_t pid) {
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

std::string MappedFiles(pid_t pid) {
  std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
  std::ostringstream text;
  text << maps.rdbuf();
  return text.str();
}

// What a process has mapped once it has been running for half a second.
std::string MappedAfterStart(const char* program) {
  const pid_t pid = StartProgram(program);
  EXPECT_TRUE(WaitUntilClaimed(pid));
  std::this_thread::sleep_for(500ms);
  const std::string mapped = MappedFiles(pid);
  Kill(pid);
  return mapped;
}

// Qt Multimedia comes with the media module, which is loaded for the first
// synthesis; a start that plays nothing needs neither.
TEST(ProgramProcess, StartLoadsNoMediaLibraries) {
  const std::string mapped = MappedAfterStart(QUILLORA_PROGRAM);
  EXPECT_NE(mapped.find("libQt6Widgets"), std::string::npos) << mapped;
  EXPECT_EQ(mapped.find("libQt6Multimedia"), std::string::npos);
  EXPECT_EQ(mapped.find("quillora_media"), std::string::npos);
}

TEST(ProgramProcess, SecondStartEndsAtOnceWithZeroAndTheFirstRunsOn) {
  ASSERT_FALSE(ClaimIsHeld()) << "another instance is running";
  const pid_t first = StartProgram();
  ASSERT_TRUE(WaitUntilClaimed(first));

  const pid_t second = StartProgram();
  EXPECT_EQ(WaitForExit(second, 5s), 0);
  EXPECT_FALSE(WaitForExit(first, 200ms).has_value()) << "the first instance ended";
  Kill(first);
}

TEST(ProgramProcess, StartAfterAKilledInstanceRunsNormally) {
  const pid_t killed = StartProgram();
  ASSERT_TRUE(WaitUntilClaimed(killed));
  Kill(killed);

  const pid_t next = StartProgram();
  EXPECT_TRUE(WaitUntilClaimed(next));
  EXPECT_FALSE(WaitForExit(next, 200ms).has_value());
  Kill(next);
}

TEST(ProgramProcess, TwentyStartsAtOnceLeaveOneRunning) {
  ASSERT_FALSE(ClaimIsHeld()) << "another instance is running";
  std::vector<pid_t> started;
  for (int start = 0; start < 20; ++start) started.push_back(StartProgram());

  // Every start but one ends by itself, with 0; the bound only keeps a hang
  // from stalling the suite (sanitized starts on a busy machine are slow).
  const auto deadline = std::chrono::steady_clock::now() + 60s;
  std::vector<pid_t> running = started;
  while (running.size() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::erase_if(running, [](pid_t pid) {
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) != pid) return false;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      return true;
    });
    std::this_thread::sleep_for(20ms);
  }
  // The one left holds the claim and stays.
  EXPECT_EQ(running.size(), 1u);
  EXPECT_TRUE(ClaimIsHeld());
  if (!running.empty()) {
    EXPECT_FALSE(WaitForExit(running.front(), 200ms).has_value());
  }
  for (pid_t pid : running) Kill(pid);
}

// Each of these users has no passwd entry, no home folder and no runtime
// folder: the claim goes to /tmp/quillora-<uid>, made afresh for each test.
class ProgramAsUser : public testing::Test {
 protected:
  void Prepare(uid_t uid) {
    uid_ = uid;
    lockFolder_ = "/tmp/quillora-" + std::to_string(uid);
    std::filesystem::remove_all(lockFolder_);
  }
  void TearDown() override { std::filesystem::remove_all(lockFolder_); }

  uid_t uid_ = 0;
  std::filesystem::path lockFolder_;
};

// Without a home the key cannot be located, which matters only once a secret
// is protected: the program runs.
TEST_F(ProgramAsUser, AccountWithoutPasswdEntryRuns) {
  Prepare(54321);
  const pid_t pid = StartProgramUnder(AsUser(uid_));
  EXPECT_TRUE(WaitUntilLocked(pid, lockFolder_ / kLockName));
  EXPECT_FALSE(WaitForExit(pid, 1s).has_value()) << "the program ended";
  KillGroup(pid);
}

// A lock folder someone else could hold the lock in is refused: the program
// shows the standard error box (which waits for the user) instead of ending
// silently as a second copy would, and takes no claim.
TEST_F(ProgramAsUser, LockFolderNotTheUsersOwnIsToldNotSilentlyEnded) {
  for (const auto& [owner, mode] : {std::pair<uid_t, mode_t>{0, 0700}, {54322, 0755}}) {
    Prepare(54322);
    ASSERT_EQ(::mkdir(lockFolder_.c_str(), mode), 0);
    ASSERT_EQ(::chmod(lockFolder_.c_str(), mode), 0);
    ASSERT_EQ(::chown(lockFolder_.c_str(), owner, owner), 0);
    const pid_t pid = StartProgramUnder(AsUser(uid_));
    EXPECT_FALSE(WaitForExit(pid, 2s).has_value()) << "ended with the folder's owner " << owner;
    EXPECT_FALSE(std::filesystem::exists(lockFolder_ / kLockName));
    KillGroup(pid);
  }
}

// Without /proc the program's own folder cannot be found: the box says so
// instead of std::terminate ending the program.
TEST_F(ProgramAsUser, WithoutProcTheProgramTellsRatherThanDies) {
  Prepare(54323);
  std::vector<std::string> command = {"unshare", "--mount", "--fork", "--", "sh", "-c",
                                      "mount -t tmpfs none /proc && exec \"$@\"", "sh"};
  for (const std::string& part : AsUser(uid_)) command.push_back(part);
  const pid_t pid = StartProgramUnder(command);
  EXPECT_FALSE(WaitForExit(pid, 2s).has_value()) << "the program ended";
  EXPECT_TRUE(std::filesystem::exists(lockFolder_ / kLockName));
  KillGroup(pid);
}

}  // namespace
}  // namespace quillora
