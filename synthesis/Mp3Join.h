// Joining the audio replies of one synthesis into one MP3 stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillora {

// Each reply is a stream of its own: it may open with ID3v2 tags, close with
// an ID3v1 tag, and its first frame may be a Xing, Info or VBRI header that
// counts only that reply's frames. Decoders read such a tag or header in the
// middle of a stream as noise or, worse, take the first one for the length of
// the whole stream. So each reply gives only its audio frames, in order:
// - ID3v2 tags at its start (a footer counted when flagged) and an ID3v1 tag
//   at its end are dropped;
// - its first frame is dropped when it is a layer III frame carrying "Xing",
//   "Info" or "VBRI" where decoders look for them;
// - a last frame cut short is dropped: at the end of a file no decoder plays
//   it, and in the middle it would swallow the start of the next reply;
// - every other byte stays where it stands, frames and bytes that are no frame
//   alike, since these may be audio behind a damaged header that a decoder
//   finds again; so a reply that is no MPEG audio at all is kept whole, but
//   for such tags.
// Replies are independent: the bytes joined of a, then b, are those of a
// followed by those of b, never more than the replies held. Ahead of them the
// joined stream may have one header frame of its own (see Take).
class Mp3Join {
 public:
  // Appends the audio of one reply, which the caller may release afterwards.
  void Append(std::string_view reply);
  // The bytes joined so far.
  std::size_t Size() const { return joined_.size(); }
  // The joined stream; the join is empty afterwards. When the bitrate of the
  // frames varies, a header frame that counts them all comes first, so the
  // stream may be one frame longer than Size().
  std::string Take();

 private:
  std::string HeaderFrame() const;

  std::string joined_;
  // What that header frame needs: the first frame's header bytes, every
  // frame's length, whether all are layer III frames of the first one's
  // stream with nothing else between them, and whether their bitrate varies.
  std::string firstHeader_;
  std::vector<std::uint32_t> frameLengths_;
  bool oneStream_ = true;
  bool bitrateVaries_ = false;
};

}  // namespace quillora
