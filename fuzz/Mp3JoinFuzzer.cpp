// On any reply the join keeps only bytes of the reply, in order, never more
// than it was given, and joins each reply on its own; ahead of them it puts at
// most a header frame of its own. On a reply built of ID3v2 tags, an encoder's
// header frame, whole frames of any kind, a cut last frame and an ID3v1 tag,
// it keeps exactly the whole frames, and the join of its join is itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "synthesis/Mp3Join.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora::fuzz {
namespace {

struct Join {
  std::string header;  // what Take puts ahead of the bytes joined
  std::string joined;
};

Join Joined(std::string_view reply, int times) {
  Mp3Join join;
  for (int i = 0; i < times; ++i) join.Append(reply);
  const std::size_t size = join.Size();
  std::string stream = join.Take();
  Require(stream.size() >= size, "Take gives at least the bytes joined");
  return {stream.substr(0, stream.size() - size), stream.substr(stream.size() - size)};
}

bool IsSubsequence(std::string_view part, std::string_view whole) {
  std::size_t at = 0;
  for (const char c : part) {
    at = whole.find(c, at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

void CheckAnyReply(std::string_view reply) {
  const Join once = Joined(reply, 1);
  Require(once.joined.size() <= reply.size(), "the join is never longer than the reply");
  Require(IsSubsequence(once.joined, reply), "the join keeps bytes of the reply, in order");
  Require(Joined(reply, 2).joined == once.joined + once.joined, "each reply is joined on its own");
  const Join header = Joined(once.header, 1);
  Require(header.header.empty() && header.joined.empty(), "ahead of them at most a header frame");
}

const FrameKind& AnyKind(FuzzedDataProvider& input) {
  return *kFrameKinds[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kFrameKinds) - 1)];
}

void CheckBuiltReply(FuzzedDataProvider& input) {
  std::string reply;
  while (input.ConsumeBool()) reply += Id3v2Tag(input.ConsumeIntegralInRange<std::size_t>(0, 300), input.ConsumeBool());

  const FrameKind& first = AnyKind(input);
  const bool headerFrame = first.sideInfoEnd != 0 && input.ConsumeBool();
  if (headerFrame) {
    const bool crc = (first.header[1] & 1) == 0;
    switch (input.ConsumeIntegralInRange(0, 2)) {
      case 0: reply += FrameWith(first, "Xing", first.sideInfoEnd + (crc && input.ConsumeBool() ? 2 : 0)); break;
      case 1: reply += FrameWith(first, "Info", first.sideInfoEnd + (crc && input.ConsumeBool() ? 2 : 0)); break;
      default: reply += FrameWith(first, "VBRI", 36);
    }
  }

  std::string frames;
  const int count = input.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i) {
    std::string frame = Frame(i == 0 ? first : AnyKind(input), 'a', input.ConsumeBool());
    const std::string payload = input.ConsumeBytesAsString(frame.size() - 4);
    frame.replace(4, payload.size(), payload);
    // The first audio frame carries no marker where decoders look, also
    // when a join of the reply is joined again.
    if (i == 0) frame.replace(4, 38, 38, '\0');
    frames += frame;
  }
  reply += frames;

  // Bytes the cut last frame lacks; 0 without one.
  std::size_t missing = 0;
  if (input.ConsumeBool()) {
    const std::string frame = Frame(AnyKind(input), '\0', input.ConsumeBool());
    const std::size_t length = input.ConsumeIntegralInRange<std::size_t>(4, frame.size() - 1);
    reply += frame.substr(0, length);
    missing = frame.size() - length;
  }
  // Where the rule reads the reply otherwise than it was built.
  bool ambiguous = false;
  if (input.ConsumeBool()) {
    std::string tag = Id3v1Tag();
    const std::string text = input.ConsumeBytesAsString(125);
    tag.replace(3, text.size(), text);
    std::replace(tag.begin(), tag.end(), '\xFF', '\0');  // no frame header among its bytes
    reply += tag;
    ambiguous = missing == tag.size();  // the tag completes the cut frame: frames to the end
  } else {
    // Letters "TAG" 128 bytes before the end, and frames that do not walk
    // whole through them: an ID3v1 tag.
    ambiguous = missing != 0 && reply.size() >= 128 && reply.compare(reply.size() - 128, 3, "TAG") == 0;
  }
  CheckAnyReply(reply);
  if (ambiguous) return;
  const Join join = Joined(reply, 1);
  Require(join.joined == frames, "a built reply gives its whole frames");
  const Join again = Joined(join.header + join.joined, 1);
  Require(again.header == join.header && again.joined == frames, "the join of a join is itself");
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora::fuzz;
  FuzzedDataProvider input(data, size);
  if (input.ConsumeBool()) {
    CheckAnyReply(input.ConsumeRemainingBytesAsString());
  } else {
    CheckBuiltReply(input);
  }
  return 0;
}
