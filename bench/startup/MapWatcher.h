// Starts a program on an X display and watches the root window for the moment
// its first top-level window is mapped.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <string>

namespace quillora::bench {

struct LaunchFigures {
  double secondsToMap;  // from just before the fork to the MapNotify
  long residentKiB;     // VmRSS once the window is up and a settle has passed
};

class MapWatcher {
 public:
  explicit MapWatcher(const std::string& display);
  ~MapWatcher();
  MapWatcher(const MapWatcher&) = delete;
  MapWatcher& operator=(const MapWatcher&) = delete;

  // Runs the program until its window is mapped, reads its resident memory
  // after `settle`, closes the window as a window manager would and waits for
  // the process to end (killing it if it does not), so the next run starts alone.
  LaunchFigures Launch(const std::string& program, std::chrono::milliseconds settle);

 private:
  xcb_atom_t Atom(const char* name) const;
  long WindowPid(xcb_window_t window) const;
  void Close(xcb_window_t window) const;

  std::string display_;
  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = 0;
  xcb_atom_t protocolsAtom_ = 0;
  xcb_atom_t deleteAtom_ = 0;
};

}  // namespace quillora::bench
