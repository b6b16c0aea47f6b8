// The line on standard error that shows how far a file has come: its pieces
// done of all, the bytes of audio, the time left. One line per file, updated
// in place, and only for a person watching (a terminal, no --quiet).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillora {

// The line's text, without the carriage return and the clearing before it.
std::string ProgressText(std::string_view name, std::size_t done, std::size_t pieces, std::uint64_t bytes,
                         std::chrono::steady_clock::duration elapsed);

class ProgressLine {
 public:
  explicit ProgressLine(bool shown) : shown_(shown) {}

  void Begin(std::string name, std::size_t pieces);
  void Update(std::size_t done, std::uint64_t bytes);
  // Ends the line, so that what follows (an error, the next file) stands below.
  void End();

 private:
  void Show();

  bool shown_;
  bool open_ = false;
  std::string name_;
  std::size_t done_ = 0, pieces_ = 0;
  std::uint64_t bytes_ = 0;
  std::chrono::steady_clock::time_point started_;
};

}  // namespace quillora
