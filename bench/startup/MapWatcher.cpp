/*
 * Times a program's start-up on an X display: Launch forks and execs it, then reads MapNotify
 * events on the root until one is for a non-override-redirect window whose _NET_WM_PID is the
 * child's pid, timed from just before the fork. The constructor subscribes to the root's
 * substructure events and interns the atoms WindowPid and Close need. After the settle, Launch
 * samples resident memory, asks the window to close and reaps the child, killing it after ten
 * seconds.
 */
#include "bench/startup/MapWatcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

#include "bench/support/ResidentMemory.h"

namespace quillora::bench {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kMapBound = 30s;
constexpr auto kExitBound = 10s;

// Waits for the process to end; kills it when it does not within the bound.
void Reap(pid_t pid) {
  const auto deadline = Clock::now() + kExitBound;
  while (Clock::now() < deadline) {
    // Polled every 5 ms rather than blocking, so a child that ignores the close cannot hold the
    // run past the bound.
    if (waitpid(pid, nullptr, WNOHANG) == pid) return;
    std::this_thread::sleep_for(5ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

}  // namespace

MapWatcher::MapWatcher(const std::string& display) : display_(display) {
  int screenNumber = 0;
  connection_ = xcb_connect(display.c_str(), &screenNumber);
  if (xcb_connection_has_error(connection_)) throw std::runtime_error("cannot reach " + display);
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection_));
  // xcb_connect reports the screen named in the display string; its root is the one watched.
  for (int i = 0; i < screenNumber; ++i) xcb_screen_next(&screens);
  root_ = screens.data->root;
  // Substructure notifications of the root tell of every top-level window.
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
  pidAtom_ = Atom("_NET_WM_PID");
  protocolsAtom_ = Atom("WM_PROTOCOLS");
  deleteAtom_ = Atom("WM_DELETE_WINDOW");
  xcb_flush(connection_);
}

MapWatcher::~MapWatcher() { xcb_disconnect(connection_); }

xcb_atom_t MapWatcher::Atom(const char* name) const {
  // With only_if_exists 0 the server creates a missing atom, so a reply is expected for any name.
  const xcb_intern_atom_cookie_t cookie =
      xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(connection_, cookie, nullptr), &std::free);
  if (!reply) throw std::runtime_error(std::string("no atom ") + name);
  return reply->atom;
}

long MapWatcher::WindowPid(xcb_window_t window) const {
  const xcb_get_property_cookie_t cookie = xcb_get_property(connection_, 0, window, pidAtom_, XCB_ATOM_CARDINAL, 0, 1);
  const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(connection_, cookie, nullptr), &std::free);
  // One 32-bit CARDINAL is 4 bytes; a missing property or another type or length gives -1, which
  // matches no pid.
  if (!reply || xcb_get_property_value_length(reply.get()) != 4) return -1;
  return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
}

void MapWatcher::Close(xcb_window_t window) const {
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = protocolsAtom_;
  message.data.data32[0] = deleteAtom_;
  message.data.data32[1] = XCB_CURRENT_TIME;
  // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW is what a window manager sends when the user
  // closes a window.
  xcb_send_event(connection_, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(connection_);
}

LaunchFigures MapWatcher::Launch(const std::string& program, std::chrono::milliseconds settle) {
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork");
  if (pid == 0) {
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
    const int null = open("/dev/null", O_RDWR);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails; the parent then sees the child end and reports no window.
    _exit(127);
  }

  xcb_window_t window = 0;
  Clock::time_point mapped;
  const auto deadline = start + kMapBound;
  while (window == 0) {
    if (Clock::now() >= deadline || waitpid(pid, nullptr, WNOHANG) == pid) {
      Reap(pid);
      throw std::runtime_error(program + " showed no window");
    }
    pollfd ready{xcb_get_file_descriptor(connection_), POLLIN, 0};
    // Waits at most 10 ms, so the deadline and the child's exit are checked even when no event
    // comes.
    poll(&ready, 1, 10);
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      const auto at = Clock::now();
      // The mask clears the sent-event bit, so events delivered by SendEvent count too.
      if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
        const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
        if (window == 0 && !map->override_redirect && WindowPid(map->window) == pid) {
          window = map->window;
          // Stamped when the event is read here, not when the server generated it.
          mapped = at;
        }
      }
      std::free(event);
    }
  }

  std::this_thread::sleep_for(settle);
  const long resident = ResidentKiB(pid);
  Close(window);
  Reap(pid);
  return {std::chrono::duration<double>(mapped - start).count(), resident};
}

}  // namespace quillora::bench
