// Joining the audio replies of one synthesis into one MP3 stream, reply by
// reply, without holding the stream: each reply's part is handed back for the
// caller to write, and the join keeps only what the stream's header frame
// needs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

namespace quillora {

// What one reply adds to the stream, after the parts of the replies before it.
struct JoinedPiece {
  std::string audio;
  // Its audio frames, and what each of the stream's frames lasts: the piece
  // lasts frames * samplesPerFrame / sampleRate seconds.
  std::size_t frames = 0;
  std::size_t samplesPerFrame = 0;  // 384 (layer I), 1152, or 576 (layer III below 32 kHz)
  int sampleRate = 0;               // Hz
};

// Why a reply cannot join the stream. The join is then as it was before it.
enum class JoinFault {
  // Not one whole audio frame (an encoder's header frame alone is none): the
  // piece would be missing from what is heard.
  NoAudio,
  // A frame of another MPEG version, layer, sample rate or number of channels
  // than the stream's first frame: decoders stop or garble at such a change.
  FormDiffers,
};

using JoinStep = std::variant<JoinedPiece, JoinFault>;

// Where a stream's frames begin, sampled at a stride that doubles whenever
// the samples fill their room: a fixed size for any number of frames, and for
// any frame a sample at most Frames() / 127 frames before it.
class FrameOffsets {
 public:
  // The offset of the stream's next frame.
  void Add(std::uint64_t offset);
  std::uint64_t Frames() const { return frames_; }
  // The offset of the nearest sampled frame at or before `frame` (< Frames()).
  std::uint64_t At(std::uint64_t frame) const;

 private:
  static constexpr std::size_t kRoom = 256;
  std::array<std::uint64_t, kRoom> offsets_{};
  std::size_t count_ = 0;
  std::uint64_t stride_ = 1;
  std::uint64_t frames_ = 0;
};

// Each reply is a stream of its own: it may open with ID3v2 tags, close with
// an APEv2 tag, an ID3v1 tag or both, and its first frame may be a Xing, Info
// or VBRI header that counts only that reply's frames. Decoders read such a
// tag or header in the middle of a stream as noise or, worse, take the first
// one for the length of the whole stream. So each reply gives only its audio
// frames, in order:
// - ID3v2 tags at its start (a footer counted when flagged), and an APEv2 tag
//   (its header counted when flagged) and an ID3v1 tag at its end, are dropped;
// - its first frame is dropped when it is a layer III frame carrying "Xing",
//   "Info" or "VBRI" where decoders look for them;
// - a last frame cut short is dropped: at the end of a file no decoder plays
//   it, and in the middle it would swallow the start of the next reply;
// - every other byte stays where it stands, frames and bytes that are no frame
//   alike, since these may be audio behind a damaged header that a decoder
//   finds again.
// Replies are independent: the part of a reply is the same whatever came
// before it, and never more than the reply held.
//
// The stream is the header frame's slot, HeaderSlotLength() bytes, then the
// replies' parts in order; HeaderFrame() fills the slot once the last reply is
// in, so that a writer can reserve it first and write it last.
class Mp3Join {
 public:
  // The part of one reply, or why it cannot join; the caller may release the
  // reply afterwards.
  JoinStep Append(std::string_view reply);
  // Known from the first reply joined; 0 before it and for a stream of layer
  // I or II, which has no header frame.
  std::size_t HeaderSlotLength() const;
  // The bytes of the slot, for the replies joined so far.
  std::string HeaderFrame() const;

 private:
  // The stream's first audio frame's header: its form, and the header frame's.
  std::string firstHeader_;
  std::uint64_t bytes_ = 0;  // of the parts handed back
  FrameOffsets offsets_;     // where each part's frames begin, the slot not counted
  bool framesOnly_ = true;   // no byte kept that is no frame
  bool bitrateVaries_ = false;
};

}  // namespace quillora
