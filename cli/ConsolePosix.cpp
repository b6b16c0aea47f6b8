#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <iostream>

#include "cli/Console.h"
#include "cli/ExitStatus.h"

namespace quillora::console {

namespace {

// Only what a signal handler may touch: fixed buffers and flags.
struct HeldTemporary {
  char path[4096];
  volatile sig_atomic_t held;
};
std::array<HeldTemporary, kTemporarySlots> heldTemporaries{};

// Any thread may take the signal; unlink and _exit are safe in a handler.
void EndAtSignal(int signal) {
  for (HeldTemporary& temporary : heldTemporaries) {
    if (temporary.held) ::unlink(temporary.path);
  }
  // The progress line, if any, is not left under the shell's prompt.
  if (::isatty(STDERR_FILENO)) (void)!::write(STDERR_FILENO, "\n", 1);
  ::_exit(signal == SIGINT ? Code(ExitStatus::Interrupted) : 128 + signal);
}

}  // namespace

void Prepare() {
  struct sigaction action {};
  action.sa_handler = &EndAtSignal;
  ::sigemptyset(&action.sa_mask);
  // SIGPIPE too: a stream's reader that goes ends the run as a signal would,
  // the temporaries removed.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) ::sigaction(signal, &action, nullptr);
}

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void HideOptionValue(int argc, char** argv, std::string_view option) {
  const auto blank = [](char* value) { std::memset(value, '*', std::strlen(value)); };
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--") break;  // what follows are file names
    if (argument == option && at + 1 < argc) {
      blank(argv[++at]);
    } else if (argument.size() > option.size() && argument.starts_with(option) && argument[option.size()] == '=') {
      blank(argv[at] + option.size() + 1);
    }
  }
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

void WriteStandardOutput(std::string_view utf8) { std::cout << utf8 << std::flush; }

void WriteStandardError(std::string_view utf8) { std::cerr << utf8 << std::flush; }

void HoldTemporary(std::size_t slot, const std::filesystem::path& path) {
  HeldTemporary& temporary = heldTemporaries.at(slot);
  temporary.held = 0;
  const std::string& native = path.native();
  const std::size_t length = std::min(native.size(), sizeof temporary.path - 1);
  std::memcpy(temporary.path, native.data(), length);
  temporary.path[length] = '\0';
  temporary.held = 1;
}

void ReleaseTemporary(std::size_t slot) { heldTemporaries.at(slot).held = 0; }

}  // namespace quillora::console
