#include "tests/support/display/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace quillora::testing {

XServer::XServer(const std::string& screen)
    : log_(std::filesystem::temp_directory_path() / ("quillora-xvfb-" + std::to_string(::getpid()) + ".log")) {
  // Two servers starting at once may pick the same free display, and one of
  // them then fails: it is tried again.
  for (int attempt = 0; attempt < 5 && display_.empty(); ++attempt) Start(screen);
}

XServer::~XServer() {
  if (pid_ != 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  std::filesystem::remove(log_);
}

std::string XServer::Log() const {
  std::ifstream log(log_);
  std::ostringstream text;
  text << log.rdbuf();
  return text.str();
}

void XServer::Start(const std::string& screen) {
  int channel[2];
  if (::pipe2(channel, O_CLOEXEC) != 0) return;
  const char* arguments[] = {QUILLORA_X_SERVER, screen.c_str(), nullptr};
  // The display's number comes on its standard output, what it says goes to
  // the log.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_adddup2(&actions, channel[1], STDOUT_FILENO);
  ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  pid_t pid = 0;
  if (const int error =
          ::posix_spawn(&pid, QUILLORA_X_SERVER, &actions, nullptr, const_cast<char**>(arguments), environ)) {
    std::ofstream(log_, std::ios::app) << "cannot start " << QUILLORA_X_SERVER << ": " << std::strerror(error) << '\n';
    pid = 0;
  }
  ::posix_spawn_file_actions_destroy(&actions);
  ::close(channel[1]);
  // A server that neither says its display nor ends is given up on.
  pollfd said{channel[0], POLLIN, 0};
  char number[32] = {};
  const ssize_t count = pid != 0 && ::poll(&said, 1, 10000) == 1 ? ::read(channel[0], number, sizeof number - 1) : 0;
  ::close(channel[0]);
  if (count > 1) {
    pid_ = pid;
    display_ = ":" + std::string(number, static_cast<std::size_t>(count - 1));
  } else if (pid != 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

}  // namespace quillora::testing
