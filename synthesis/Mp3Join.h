// Joining the audio replies of one synthesis into one MP3 stream.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

// Each reply is a stream of its own: it may open with ID3v2 tags, close with
// an ID3v1 tag, and its first frame may be a Xing, Info or VBRI header that
// counts only that reply's frames. Decoders read such a tag or header in the
// middle of a stream as noise or, worse, as the whole stream's length. So each
// reply gives only its audio frames, in order:
// - ID3v2 tags at its start (a footer counted when flagged) and an ID3v1 tag
//   at its end are dropped;
// - its first frame is dropped when it is a Layer III frame carrying "Xing",
//   "Info" or "VBRI" where decoders look for them;
// - a last frame cut short is dropped: as the end of a file no decoder plays
//   it, and in the middle it would swallow the start of the next reply;
// - every other byte is kept where it stands, frames and bytes the walk cannot
//   place alike (a reply that is not MPEG audio at all is kept whole), since
//   they may be audio that only a decoder's resynchronisation can find.
// Replies are independent: joining a, then b gives the join of a followed by
// the join of b. The joined stream carries no header frame and no tag.
class Mp3Join {
 public:
  // Appends the audio of one reply, which the caller may release afterwards.
  void Append(std::string_view reply);
  // The bytes joined so far.
  std::size_t size() const { return joined_.size(); }
  // The joined stream; the join is empty afterwards.
  std::string Take();

 private:
  std::string joined_;
};

}  // namespace quillora
