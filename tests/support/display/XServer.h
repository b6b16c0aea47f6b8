// A private X server for as long as the object lives, on a display it chose
// itself: the one tests/support/display/x-server starts for every test and
// script.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace quillora::testing {

class XServer {
 public:
  // screen: "<width>x<height>x<depth>".
  explicit XServer(const std::string& screen);
  // Ended politely, so that it removes its lock file and socket.
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N"; empty when the server did not start.
  const std::string& Display() const { return display_; }
  // What the server said, to be shown when it did not start.
  std::string Log() const;

 private:
  void Start(const std::string& screen);

  std::filesystem::path log_;
  pid_t pid_ = 0;
  std::string display_;
};

}  // namespace quillora::testing
