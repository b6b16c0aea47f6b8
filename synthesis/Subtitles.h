// Subtitles for what is heard: the text of each piece shown as cues, timed
// from the audio itself. Every frame of a stream lasts the same number of
// samples, so the time at which each piece begins is exact however long the
// text; within a piece, its time is shared among its cues by what they speak.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// One piece as it was sent (line breaks removed) and what its audio lasts.
struct TimedPiece {
  std::u16string text;
  std::uint64_t samples = 0;  // its frames times the samples a frame holds
};

// The piece of a text sent in one request, timed from its reply, and the
// stream's sample rate.
struct TimedReply {
  TimedPiece piece;
  int sampleRate = 0;  // Hz
};

// No value for a reply that is no MP3 stream (the service's words stored as
// they came): it gives no times.
std::optional<TimedReply> TimeOneReply(std::u16string text, std::string_view audio);

struct Cue {
  std::u16string text;  // at most two lines, joined by "\n"
  std::chrono::milliseconds start{0};
  std::chrono::milliseconds end{0};

  bool operator==(const Cue&) const = default;
};

// The cues of the pieces, in order, each piece beginning a new cue; the last
// ends where the audio ends. `sampleRate` is the stream's, in Hz.
std::vector<Cue> CuesOf(std::span<const TimedPiece> pieces, int sampleRate);

// SubRip: UTF-8 with a BOM, CR LF, HH:MM:SS,mmm.
std::string SrtOf(std::span<const Cue> cues);
// LRC: UTF-8, [mm:ss.xx], minutes beyond 99 as they come.
std::string LrcOf(std::span<const Cue> cues);

}  // namespace quillora
