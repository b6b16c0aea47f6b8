// The built program as separate processes: one instance per user, a killed
// instance does not block the next start, the media libraries wait for the
// first synthesis, a Config.ini too large to read is told before the window
// opens, and closing the window clears the temporary audio.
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
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/instance/SingleInstance.h"
#include "tests/support/display/XServer.h"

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

// GStreamer comes with the media module, which is loaded for the first
// synthesis; a start that plays nothing needs neither.
TEST(ProgramProcess, StartLoadsNoMediaLibraries) {
  const std::string mapped = MappedAfterStart(QUILLORA_PROGRAM);
  EXPECT_NE(mapped.find("libQt6Widgets"), std::string::npos) << mapped;
  EXPECT_EQ(mapped.find("libgstreamer-1.0"), std::string::npos);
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
class ProgramAsUser : public ::testing::Test {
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

// Whether the root folder is a mount point of its own, as it is not in a
// chroot (Debian's build daemons build in one). A line of mountinfo names the
// mount point in its fifth field: "36 35 98:0 /mnt1 /mnt2 rw,noatime ...".
bool RootIsAMountPoint() {
  std::ifstream mounts("/proc/self/mountinfo");
  for (std::string line; std::getline(mounts, line);) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint;
    if (fields >> id >> parent >> device >> root >> mountPoint && mountPoint == "/") return true;
  }
  return false;
}

// Without /proc the program's own folder cannot be found: the box says so
// instead of std::terminate ending the program.
TEST_F(ProgramAsUser, WithoutProcTheProgramTellsRatherThanDies) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer cannot run a program without /proc";
#endif
  // unshare makes the new namespace's mounts private first, starting at the root.
  if (!RootIsAMountPoint()) {
    GTEST_SKIP() << "the root folder is no mount point (a chroot?), so unshare cannot give the program a /proc "
                    "of its own";
  }
  Prepare(54323);
  std::vector<std::string> command = {
      "unshare", "--mount", "--fork", "--", "sh", "-c", "mount -t tmpfs none /proc && exec \"$@\"", "sh"};
  for (const std::string& part : AsUser(uid_)) command.push_back(part);
  const pid_t pid = StartProgramUnder(command);
  EXPECT_FALSE(WaitForExit(pid, 2s).has_value()) << "the program ended";
  EXPECT_TRUE(std::filesystem::exists(lockFolder_ / kLockName));
  KillGroup(pid);
}

// Runs a command to its end and gives its exit code (-1 when it could not run)
// and, when asked, what it wrote to its standard output.
int RunCommand(const std::vector<std::string>& command, std::string* output = nullptr) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, arguments[0], &actions, nullptr, arguments.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(channel[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t count; spawned == 0 && (count = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    text.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(channel[0]);
  if (output != nullptr) *output = text;
  if (spawned != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The screen of the private X server, where the window fits whole.
constexpr char kScreen[] = "1024x768x24";

// The caption of the main window, and of a message box the program shows.
constexpr char kWindowCaption[] = "^文本语音合成系统1\\.01\\.20180207$";
constexpr char kBoxCaption[] = "^文本语音合成系统$";

// The first shown window whose caption matches, as X knows it; empty if none does.
std::string ShownWindow(const char* caption) {
  std::string found;
  if (RunCommand({"xdotool", "search", "--onlyvisible", "--name", caption}, &found) != 0) return {};
  return found.substr(0, found.find('\n'));
}

// Whether the process has ended, leaving it to be waited for.
bool HasEnded(pid_t pid) {
  siginfo_t info{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// The same once the process shows it; empty if it never does, or ends first.
std::string WaitForWindow(pid_t pid, const char* caption = kWindowCaption) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline && !HasEnded(pid)) {
    if (std::string found = ShownWindow(caption); !found.empty()) return found;
    std::this_thread::sleep_for(20ms);
  }
  return {};
}

// A copy of the program in a folder of its own, so that its program folder is
// the test's; removed with all it holds.
class ProgramCopy {
 public:
  explicit ProgramCopy(const std::string& name)
      : folder_(std::filesystem::temp_directory_path() / ("quillora-" + name + "-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::copy_file(QUILLORA_PROGRAM, Program());
  }
  ~ProgramCopy() { std::filesystem::remove_all(folder_); }
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path Program() const { return folder_ / "quillora"; }

 private:
  std::filesystem::path folder_;
};

// Starts the program on the X server of DISPLAY.
pid_t StartOnXServer(const std::filesystem::path& program) {
  EXPECT_EQ(::setenv("QT_QPA_PLATFORM", "xcb", 1), 0);
  // Qt's xcb plug-in copies length-bounded, unterminated names with strndup,
  // which the sanitized build's strict string checks take for an overflow.
  const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
  const std::string ownOptions = sanitizerOptions ? sanitizerOptions : "";
  if (sanitizerOptions) {
    EXPECT_EQ(::setenv("ASAN_OPTIONS", (ownOptions + ":strict_string_checks=0").c_str(), 1), 0);
  }
  const pid_t pid = StartProgram(program.c_str());
  if (sanitizerOptions) {
    EXPECT_EQ(::setenv("ASAN_OPTIONS", ownOptions.c_str(), 1), 0);
  }
  EXPECT_EQ(::setenv("QT_QPA_PLATFORM", "offscreen", 1), 0);
  return pid;
}

void Touch(const std::filesystem::path& file) { std::ofstream(file) << "sound"; }

// Closed with its own 退出 button in a real X server, as a user closes it: the
// temporary audio beside it goes, everything else of the user's stays.
TEST(ProgramProcess, ClosingDeletesTheTemporaryAudioAndNothingElse) {
  namespace fs = std::filesystem;
  ASSERT_FALSE(ClaimIsHeld()) << "another instance is running";
  const testing::XServer server(kScreen);
  ASSERT_FALSE(server.Display().empty()) << "no X server: " << server.Log();
  ASSERT_EQ(::setenv("DISPLAY", server.Display().c_str(), 1), 0);

  const ProgramCopy copy("close");
  const fs::path& folder = copy.Folder();
  const std::vector<fs::path> temporary = {folder / "abcdefghijklmnopqrstuvwxyzABCD.mp3",
                                           folder / "QWERTYUIOPasdfghjklzxcvbnmQWER.mp3"};
  const fs::path readOnly = folder / "ZYXWVUTSRQPONMLKJIHGFEDCBAzyxw.mp3";
  const fs::path namedLikeOne = folder / "ABCDEFGHIJKLMNOPQRSTUVWXYZabcd.mp3";
  const std::vector<fs::path> kept = {folder / "keep.mp3", folder / "abcdefghijklmnopqrstuvwxyzABC.mp3",
                                      folder / "abcdefghijklmnopqrstuvwxyzABCD.MP3", readOnly,
                                      namedLikeOne / "abcdefghijklmnopqrstuvwxyzABCD.mp3"};
  fs::create_directory(namedLikeOne);
  for (const fs::path& file : temporary) Touch(file);
  for (const fs::path& file : kept) Touch(file);
  fs::permissions(readOnly, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

  const pid_t pid = StartOnXServer(copy.Program());
  const std::string window = WaitForWindow(pid);
  ASSERT_FALSE(window.empty()) << "the window did not show";
  // 退出 stands at 568, 489, 75 x 25.
  EXPECT_EQ(RunCommand({"xdotool", "mousemove", "--window", window, "605", "501", "click", "1"}), 0);
  const std::optional<int> exit = WaitForExit(pid, 30s);
  if (!exit) Kill(pid);
  EXPECT_EQ(exit, 0);

  for (const fs::path& file : temporary) EXPECT_FALSE(fs::exists(file)) << file;
  for (const fs::path& file : kept) EXPECT_TRUE(fs::exists(file)) << file;
  EXPECT_TRUE(fs::is_directory(namedLikeOne));
}

// `truncate -s 1T Config.ini` once ended the program for want of memory before
// any window showed. The standard error box comes first now, and the window
// once the box is dismissed.
TEST(ProgramProcess, ConfigTooLargeToReadIsToldThenTheWindowOpens) {
  ASSERT_FALSE(ClaimIsHeld()) << "another instance is running";
  const testing::XServer server(kScreen);
  ASSERT_FALSE(server.Display().empty()) << "no X server: " << server.Log();
  ASSERT_EQ(::setenv("DISPLAY", server.Display().c_str(), 1), 0);
  const ProgramCopy copy("large-config");
  std::ofstream(copy.Folder() / "Config.ini");
  std::filesystem::resize_file(copy.Folder() / "Config.ini", std::uintmax_t{1} << 40);

  const pid_t pid = StartOnXServer(copy.Program());
  const std::string box = WaitForWindow(pid, kBoxCaption);
  if (box.empty()) {
    const std::optional<int> exit = WaitForExit(pid, 100ms);
    if (!exit) Kill(pid);
    FAIL() << "no box showed; the program " << (exit ? "ended" : "runs on");
  }
  EXPECT_EQ(ShownWindow(kWindowCaption), "") << "the window showed before the box was dismissed";
  // The box has the keyboard, and Return presses its one button.
  EXPECT_EQ(RunCommand({"xdotool", "windowfocus", "--sync", box, "key", "Return"}), 0);
  EXPECT_NE(WaitForWindow(pid), "") << "the window did not show";
  const std::optional<int> exit = WaitForExit(pid, 100ms);
  EXPECT_FALSE(exit.has_value()) << "the program ended";
  if (!exit) Kill(pid);
}

}  // namespace
}  // namespace quillora
