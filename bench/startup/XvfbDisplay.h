// A private X server for the benchmark's runs: Xvfb on the first free display,
// ended with the object.
#pragma once

#include <string>
#include <sys/types.h>

namespace quillora::bench {

class XvfbDisplay {
 public:
  XvfbDisplay();
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  XvfbDisplay& operator=(const XvfbDisplay&) = delete;

  // ":N"
  const std::string& Name() const { return name_; }

 private:
  pid_t server_ = -1;
  std::string name_;
};

}  // namespace quillora::bench
