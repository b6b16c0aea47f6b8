/*
 * Starts Xvfb in a child process and blocks until it reports through a pipe the display number it
 * chose; the destructor sends SIGTERM and reaps it.
 */
#include "bench/startup/XvfbDisplay.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace quillora::bench {

XvfbDisplay::XvfbDisplay() {
  int ready[2];
  if (pipe(ready) != 0) throw std::runtime_error("pipe");
  server_ = fork();
  if (server_ < 0) throw std::runtime_error("fork");
  if (server_ == 0) {
    close(ready[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    // Xvfb picks a free display itself and writes its number to the pipe once it accepts clients.
    const std::string fd = std::to_string(ready[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1280x1024x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // Closing the parent's write end lets read see end of file once the child exits without writing,
  // so an empty number means Xvfb did not start.
  close(ready[1]);
  std::string number;
  char c;
  while (read(ready[0], &c, 1) == 1 && c != '\n') number.push_back(c);
  close(ready[0]);
  if (number.empty()) {
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
    throw std::runtime_error("Xvfb did not start");
  }
  name_ = ":" + number;
}

XvfbDisplay::~XvfbDisplay() {
  kill(server_, SIGTERM);
  waitpid(server_, nullptr, 0);
}

}  // namespace quillora::bench
