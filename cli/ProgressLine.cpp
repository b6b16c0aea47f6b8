/*
 * Builds and redraws one status line on standard error for the file being spoken. Begin resets the
 * counts and the start time, Update stores new counts, and both redraw through Show, which does
 * nothing when the line is hidden. End writes the newline that closes a shown, open line.
 * ProgressText gives the name, pieces done of all, and the audio size, and adds a time-left
 * estimate only while pieces remain.
 */
#include "cli/ProgressLine.h"

#include <cstdio>

#include "cli/Console.h"
#include "platform/codepage/Utf.h"
#include "synthesis/TimeLeft.h"

namespace quillora {

namespace {

// Below one MiB the count is rounded up to whole KB, so 1 byte gives "1 KB" and 1025 gives "2 KB".
// From 1048576 on it shows MB with one decimal, so 1572864 gives "1.5 MB".
std::string BytesText(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1024 * 1024) {
    std::snprintf(text, sizeof text, "%llu KB", static_cast<unsigned long long>((bytes + 1023) / 1024));
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  }
  return text;
}

}  // namespace

std::string ProgressText(std::string_view name, std::size_t done, std::size_t pieces, std::uint64_t bytes,
                         std::chrono::steady_clock::duration elapsed) {
  std::string text(name);
  text += "  " + std::to_string(done) + "/" + std::to_string(pieces) + " 段  " + BytesText(bytes);
  if (done == pieces) return text;
  if (const auto left = TimeLeft(done, pieces, elapsed)) text += "  剩余约" + ToUtf8(TimeLeftText(*left));
  return text;
}

void ProgressLine::Begin(std::string name, std::size_t pieces) {
  name_ = std::move(name);
  pieces_ = pieces;
  done_ = 0;
  bytes_ = 0;
  started_ = std::chrono::steady_clock::now();
  open_ = true;
  Show();
}

void ProgressLine::Update(std::size_t done, std::uint64_t bytes) {
  done_ = done;
  bytes_ = bytes;
  Show();
}

void ProgressLine::End() {
  if (shown_ && open_) console::WriteStandardError("\n");
  open_ = false;
}

void ProgressLine::Show() {
  if (!shown_) return;
  // Back to the line's start, the text, and the rest of a longer line before cleared.
  console::WriteStandardError(
      "\r" + ProgressText(name_, done_, pieces_, bytes_, std::chrono::steady_clock::now() - started_) + "\x1b[K");
}

}  // namespace quillora
