/*
 * Runs a check as an unprivileged user: directly when not root, otherwise in a forked child that
 * switches to the user "nobody" and writes the check's text into a pipe, which the parent reads to
 * the end.
 */
#include "tests/support/users/OrdinaryUser.h"

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillora {

namespace {

// Clears the supplementary groups, then sets the real, effective and saved ids to nobody's; the
// final geteuid test confirms that the switch took effect.
bool GiveUpRoot() {
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return false;
  // Groups first: once the user id is gone, they can no longer be changed.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(nobody->pw_gid, nobody->pw_gid, nobody->pw_gid) == 0 &&
         ::setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) == 0 && ::geteuid() != 0;
}

}  // namespace

std::string AsOrdinaryUser(const std::function<std::string()>& check) {
  if (::geteuid() != 0) return check();
  int channel[2];
  if (::pipe(channel) != 0) return std::string("no pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(channel[0]);
    ::close(channel[1]);
    return std::string("no child: ") + std::strerror(errno);
  }
  if (child == 0) {
    ::close(channel[0]);
    const std::string result = GiveUpRoot() ? check() : "could not give up root";
    for (std::size_t written = 0; written < result.size();) {
      const ssize_t count = ::write(channel[1], result.data() + written, result.size() - written);
      // If the pipe fails, the write stops and the parent gets only part of the text.
      if (count <= 0) break;
      written += static_cast<std::size_t>(count);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string result;
  char buffer[4096];
  // End of file arrives once the child exits; this depends on the parent having closed its own
  // write end first.
  for (ssize_t count; (count = ::read(channel[0], buffer, sizeof buffer)) != 0;) {
    if (count < 0) {
      if (errno == EINTR) continue;
      break;
    }
    result.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  // The exit code is not checked because the child always exits with 0; only a child killed by a
  // signal ends up here.
  if (!WIFEXITED(status)) return "the ordinary user's check did not finish";
  return result;
}

}  // namespace quillora
