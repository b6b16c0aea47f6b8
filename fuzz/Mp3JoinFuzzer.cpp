// On any reply the join either refuses it, leaving the join as it was, or
// hands back bytes of the reply, in order, never more than it was given, at
// least one frame among them, and the same again for the same reply; the
// header frame fills its slot exactly and is itself no audio to join, or one
// frame of silence. A single frame joins exactly when it has the form of the
// stream's first frame. On a reply built of ID3v2 tags, an encoder's header
// frame, whole frames of one form, a cut last frame of any, an APEv2 tag and an ID3v1
// tag, it keeps exactly the whole frames, and the join of its join is itself.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <variant>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "synthesis/Mp3Join.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora::fuzz {
namespace {

struct Join {
  std::string header;  // what fills the slot ahead of the parts
  std::string joined;  // the parts
  bool refused = false;
  JoinFault fault{};
};

Join Joined(std::string_view reply, int times) {
  Mp3Join join;
  Join result;
  for (int i = 0; i < times; ++i) {
    const JoinStep step = join.Append(reply);
    if (const auto* fault = std::get_if<JoinFault>(&step)) {
      Require(i == 0, "a reply that joined once joins again");
      return {"", "", true, *fault};
    }
    const JoinedPiece& piece = std::get<JoinedPiece>(step);
    Require(piece.frames > 0 && piece.samplesPerFrame > 0 && piece.sampleRate > 0, "a part counts its frames");
    result.joined += piece.audio;
  }
  result.header = join.HeaderFrame();
  Require(result.header.size() == join.HeaderSlotLength(), "the header frame fills its slot");
  return result;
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

// The form by the header bits, as the hand-made kinds give them: version and
// layer, sample rate, mono or not.
bool SameForm(const FrameKind& a, const FrameKind& b) {
  return (a.header[1] & 0x1E) == (b.header[1] & 0x1E) && (a.header[2] & 0x0C) == (b.header[2] & 0x0C) &&
         ((a.header[3] >> 6) == 3) == ((b.header[3] >> 6) == 3);
}

void CheckAnyReply(std::string_view reply) {
  const Join once = Joined(reply, 1);
  if (once.refused) return;
  Require(!once.joined.empty() && once.joined.size() <= reply.size(), "the part is never longer than the reply");
  Require(IsSubsequence(once.joined, reply), "the part keeps bytes of the reply, in order");
  Require(Joined(reply, 2).joined == once.joined + once.joined, "each reply is joined on its own");
  if (!once.header.empty()) {
    const Join header = Joined(once.header, 1);
    Require(header.refused ? header.fault == JoinFault::NoAudio : header.joined == once.header,
            "the header frame is no audio, or one frame of silence");
  }

  // One frame of each kind after the reply: those that join share one form,
  // and a refused one changes nothing.
  Mp3Join join;
  join.Append(reply);
  const FrameKind* joinedKind = nullptr;
  for (const FrameKind* kind : kFrameKinds) {
    Mp3Join next = join;
    const std::string frame = Frame(*kind);
    const JoinStep step = next.Append(frame);
    if (const auto* fault = std::get_if<JoinFault>(&step)) {
      Require(*fault == JoinFault::FormDiffers, "a whole frame is audio");
      Require(next.HeaderFrame() == join.HeaderFrame(), "a refused reply changes nothing");
      continue;
    }
    Require(std::get<JoinedPiece>(step).audio == frame, "a whole frame joins whole");
    Require(joinedKind == nullptr || SameForm(*joinedKind, *kind), "the frames that join share one form");
    joinedKind = kind;
  }
}

const FrameKind& AnyKind(FuzzedDataProvider& input) {
  return *kFrameKinds[input.ConsumeIntegralInRange<std::size_t>(0, std::size(kFrameKinds) - 1)];
}

// Of the kinds, one of the same form as `first`.
const FrameKind& KindLike(FuzzedDataProvider& input, const FrameKind& first) {
  std::vector<const FrameKind*> like;
  for (const FrameKind* kind : kFrameKinds) {
    if (SameForm(*kind, first)) like.push_back(kind);
  }
  return *like[input.ConsumeIntegralInRange<std::size_t>(0, like.size() - 1)];
}

// Bytes of a tag: none can start a frame header or an APEv2 footer.
std::string TagText(FuzzedDataProvider& input, std::size_t most) {
  std::string text = input.ConsumeBytesAsString(most);
  std::replace(text.begin(), text.end(), '\xFF', '\0');
  std::replace(text.begin(), text.end(), 'X', 'x');
  return text;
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
    std::string frame = Frame(i == 0 ? first : KindLike(input, first), 'a', input.ConsumeBool());
    std::string payload = input.ConsumeBytesAsString(frame.size() - 4);
    // No APEv2 footer among the frames: it would be read as a tag.
    std::replace(payload.begin(), payload.end(), 'X', 'x');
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
  std::size_t ape = 0;
  if (input.ConsumeBool()) {
    const std::string tag = ApeTag(TagText(input, 200), input.ConsumeBool());
    reply += tag;
    ape = tag.size();
  }
  std::size_t id3v1 = 0;
  if (input.ConsumeBool()) {
    std::string tag = Id3v1Tag();
    const std::string text = TagText(input, 125);
    tag.replace(3, text.size(), text);
    reply += tag;
    id3v1 = tag.size();
  }
  // Where the rule reads the reply otherwise than it was built: the tags, or
  // the tags but an ID3v1 tag, complete the cut frame, or letters "TAG" 128
  // bytes before the end over frames that do not walk whole through them.
  const bool ambiguous =
      missing != 0 && (missing == ape || missing == id3v1 || missing == ape + id3v1 ||
                       (id3v1 == 0 && reply.size() >= 128 && reply.compare(reply.size() - 128, 3, "TAG") == 0));
  CheckAnyReply(reply);
  if (ambiguous) return;
  const Join join = Joined(reply, 1);
  if (count == 0) {
    Require(join.refused && join.fault == JoinFault::NoAudio, "a reply without audio frames is refused");
    return;
  }
  Require(!join.refused && join.joined == frames, "a built reply gives its whole frames");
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
