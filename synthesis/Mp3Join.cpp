#include "synthesis/Mp3Join.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quillora {

namespace {

enum class MpegVersion { Mpeg1, Mpeg2, Mpeg25 };

// What the four header bytes of an MPEG audio frame say.
struct FrameHeader {
  MpegVersion version;
  int layer;  // 1 to 3
  bool crc;   // a 16-bit CRC follows the header
  unsigned bitrateIndex;
  unsigned sampleRateIndex;  // with the version, the sample rate
  bool mono;
  std::size_t length;  // the whole frame, header included
};

// kbit/s by [MPEG-1 or not][layer - 1][index]; index 0 is the free format,
// whose length no header gives, and 15 is not allowed.
constexpr int kBitrates[2][3][15] = {{{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
                                      {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
                                      {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
                                     {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
                                      {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

// Hz by [version][index]; index 3 is not allowed.
constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

constexpr std::size_t kId3v2HeaderLength = 10;  // and of its footer
constexpr std::size_t kId3v1Length = 128;
constexpr std::size_t kApeFooterLength = 32;  // and of its header

unsigned ByteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

bool HasAt(std::string_view bytes, std::size_t at, std::string_view marker) {
  return at <= bytes.size() && bytes.size() - at >= marker.size() && bytes.substr(at, marker.size()) == marker;
}

// The frame header at `at`; none where the bytes are no header or one of the
// free format.
std::optional<FrameHeader> ReadFrameHeader(std::string_view bytes, std::size_t at) {
  if (at > bytes.size() || bytes.size() - at < 4) return std::nullopt;
  const unsigned b1 = ByteAt(bytes, at + 1);
  const unsigned b2 = ByteAt(bytes, at + 2);
  const unsigned b3 = ByteAt(bytes, at + 3);
  if (ByteAt(bytes, at) != 0xFF || (b1 & 0xE0) != 0xE0) return std::nullopt;  // 11 sync bits
  const unsigned versionBits = b1 >> 3 & 3;  // 0: MPEG-2.5, 1: reserved, 2: MPEG-2, 3: MPEG-1
  const unsigned layerBits = b1 >> 1 & 3;    // 0: reserved, then layer III, II, I
  const unsigned bitrateIndex = b2 >> 4;
  const unsigned sampleRateIndex = b2 >> 2 & 3;
  if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || sampleRateIndex == 3) {
    return std::nullopt;
  }
  const MpegVersion version = versionBits == 3   ? MpegVersion::Mpeg1
                              : versionBits == 2 ? MpegVersion::Mpeg2
                                                 : MpegVersion::Mpeg25;
  const int layer = 4 - static_cast<int>(layerBits);
  const bool mpeg1 = version == MpegVersion::Mpeg1;
  const std::size_t bitrate = kBitrates[mpeg1 ? 0 : 1][layer - 1][bitrateIndex] * std::size_t{1000};
  const std::size_t sampleRate = kSampleRates[static_cast<int>(version)][sampleRateIndex];
  const std::size_t padding = b2 >> 1 & 1;
  // Layer I counts in slots of 4 bytes; layer III of MPEG-2 and 2.5 has half
  // the samples per frame.
  const std::size_t length = layer == 1 ? (12 * bitrate / sampleRate + padding) * 4
                                        : (layer == 3 && !mpeg1 ? 72 : 144) * bitrate / sampleRate + padding;
  return FrameHeader{version, layer, (b1 & 1) == 0, bitrateIndex, sampleRateIndex, (b3 >> 6) == 3, length};
}

// The header of a whole frame at `at`; none where no frame ends by the end.
std::optional<FrameHeader> FrameAt(std::string_view audio, std::size_t at) {
  std::optional<FrameHeader> header = ReadFrameHeader(audio, at);
  if (header && header->length > audio.size() - at) return std::nullopt;
  return header;
}

bool SameStream(const FrameHeader& a, const FrameHeader& b) {
  return a.version == b.version && a.layer == b.layer && a.sampleRateIndex == b.sampleRateIndex;
}

std::size_t SideInfoLength(const FrameHeader& header) {
  return header.version == MpegVersion::Mpeg1 ? (header.mono ? 17 : 32) : (header.mono ? 9 : 17);
}

// Whether the frame is an encoder's header frame: "Xing" or "Info" right after
// the side information of layer III (decoders differ on whether a CRC comes
// first, so both places count), or "VBRI" 32 bytes after the header.
bool IsHeaderFrame(std::string_view frame, const FrameHeader& header) {
  if (header.layer != 3) return false;
  const std::size_t sideInfo = 4 + SideInfoLength(header);
  for (const std::size_t at : {sideInfo, sideInfo + (header.crc ? 2 : 0)}) {
    if (HasAt(frame, at, "Xing") || HasAt(frame, at, "Info")) return true;
  }
  return HasAt(frame, 36, "VBRI");
}

// The length of the ID3v2 tag at `at`, footer included; 0 when none starts
// there or it runs past the end.
std::size_t Id3v2Length(std::string_view bytes, std::size_t at) {
  if (!HasAt(bytes, at, "ID3") || bytes.size() - at < kId3v2HeaderLength || ByteAt(bytes, at + 3) == 0xFF ||
      ByteAt(bytes, at + 4) == 0xFF) {
    return 0;
  }
  std::size_t size = 0;  // synchsafe: 7 bits a byte
  for (std::size_t i = 6; i < kId3v2HeaderLength; ++i) {
    const unsigned byte = ByteAt(bytes, at + i);
    if (byte & 0x80) return 0;
    size = size << 7 | byte;
  }
  const bool footer = ByteAt(bytes, at + 5) & 0x10;
  const std::size_t length = kId3v2HeaderLength + size + (footer ? kId3v2HeaderLength : 0);
  return length <= bytes.size() - at ? length : 0;
}

// Where a walk that lost its footing finds it again, as a decoder does: the
// next whole frame followed by the header of a frame of the same stream, or
// by the end. The end when there is none.
std::size_t Resynchronise(std::string_view audio, std::size_t from) {
  for (std::size_t at = audio.find('\xFF', from); at != std::string_view::npos; at = audio.find('\xFF', at + 1)) {
    const std::optional<FrameHeader> frame = FrameAt(audio, at);
    if (!frame) continue;
    const std::size_t next = at + frame->length;
    if (next == audio.size()) return at;
    const std::optional<FrameHeader> following = ReadFrameHeader(audio, next);
    if (following && SameStream(*frame, *following)) return at;
  }
  return audio.size();
}

// Whether the bytes from `at` to the end are one frame cut short: a header
// whose frame runs past the end, and no header of the same stream after it.
bool IsCutFrame(std::string_view audio, std::size_t at) {
  const std::optional<FrameHeader> header = ReadFrameHeader(audio, at);
  if (!header || header->length <= audio.size() - at) return false;
  // Shorter than one frame, so this look is short too.
  for (std::size_t next = at + 1; next < audio.size(); ++next) {
    const std::optional<FrameHeader> other = ReadFrameHeader(audio, next);
    if (other && SameStream(*header, *other)) return false;
  }
  return true;
}

// The bytes of a reply's audio (its tags cut away) that the join keeps, as
// [begin, end) ranges in order: the header frame and a cut last frame are the
// only gaps, so there are at most two.
struct FrameWalk {
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  std::size_t keptBytes = 0;
  bool allFrames = true;  // every byte was a whole frame
  bool keptNoFrame = false;

  void Keep(std::size_t begin, std::size_t end) {
    if (!kept.empty() && kept.back().second == begin) {
      kept.back().second = end;
    } else {
      kept.emplace_back(begin, end);
    }
    keptBytes += end - begin;
  }
};

bool SameForm(const FrameHeader& a, const FrameHeader& b) { return SameStream(a, b) && a.mono == b.mono; }

// Whether a frame of another form than the audio's is one all the same: a
// header of its own form follows it, or the audio ends with it. Elsewhere it
// is bytes that only look like a header, as a decoder finding its way back
// into the stream takes them.
bool StandsOnItsOwn(std::string_view audio, std::size_t at, const FrameHeader& frame) {
  const std::size_t next = at + frame.length;
  if (next == audio.size()) return true;
  const std::optional<FrameHeader> following = ReadFrameHeader(audio, next);
  return following && SameForm(*following, frame);
}

// Walks the audio, calling onFrame(offset among the bytes kept, its place in
// the audio, its header) for each audio frame it keeps. The audio's form is
// that of its own first audio frame, so that a reply is read the same way
// whatever came before it.
template <typename OnFrame>
FrameWalk WalkFrames(std::string_view audio, OnFrame&& onFrame) {
  FrameWalk walk;
  std::optional<FrameHeader> form;
  bool firstFrame = true;
  std::size_t at = 0;
  while (at < audio.size()) {
    std::optional<FrameHeader> frame = FrameAt(audio, at);
    if (frame && form && !SameForm(*frame, *form) && !StandsOnItsOwn(audio, at, *frame)) frame.reset();
    if (frame) {
      if (!(firstFrame && IsHeaderFrame(audio.substr(at, frame->length), *frame))) {
        if (!form) form = frame;
        onFrame(walk.keptBytes, at, *frame);
        walk.Keep(at, at + frame->length);
      }
      firstFrame = false;
      at += frame->length;
      continue;
    }
    walk.allFrames = false;
    if (IsCutFrame(audio, at)) break;
    // Bytes that are no frame may still be audio behind a damaged header:
    // they stay, for a decoder to resynchronise over.
    const std::size_t next = Resynchronise(audio, at + 1);
    walk.Keep(at, next);
    walk.keptNoFrame = true;
    at = next;
  }
  return walk;
}

bool WholeFramesToTheEnd(std::string_view audio) {
  return WalkFrames(audio, [](std::size_t, std::size_t, const FrameHeader&) {}).allFrames;
}

std::uint32_t LittleEndianAt(std::string_view bytes, std::size_t at) {
  return ByteAt(bytes, at) | ByteAt(bytes, at + 1) << 8 | ByteAt(bytes, at + 2) << 16 |
         static_cast<std::uint32_t>(ByteAt(bytes, at + 3)) << 24;
}

// The length of the APEv2 (or v1) tag that ends at `end`, its header included
// when flagged: its footer's size counts the footer and the items. 0 when no
// footer ends there or the tag would begin before the bytes.
std::size_t ApeTagLength(std::string_view bytes, std::size_t end) {
  if (end < kApeFooterLength || !HasAt(bytes, end - kApeFooterLength, "APETAGEX")) return 0;
  const std::size_t footer = end - kApeFooterLength;
  const std::uint64_t size = LittleEndianAt(bytes, footer + 12);
  const bool header = LittleEndianAt(bytes, footer + 20) & 0x80000000u;
  const std::uint64_t length = size + (header ? kApeFooterLength : 0);
  return size >= kApeFooterLength && length <= end ? static_cast<std::size_t>(length) : 0;
}

// Where the audio ends, before the tags at its end: an ID3v1 tag last, an
// APEv2 tag before it or last. Their letters can also stand inside the last
// frames: of the readings, from the most tags to none, the first under which
// whole frames run to the end is taken, else the one of the most tags.
std::size_t AudioEnd(std::string_view audio) {
  const std::size_t size = audio.size();
  const std::size_t id3v1 = size >= kId3v1Length && HasAt(audio, size - kId3v1Length, "TAG") ? kId3v1Length : 0;
  const std::size_t beforeId3v1 = size - id3v1;
  std::array<std::size_t, 4> ends{};
  std::size_t readings = 0;
  for (const std::size_t end :
       {beforeId3v1 - ApeTagLength(audio, beforeId3v1), beforeId3v1, size - ApeTagLength(audio, size), size}) {
    if (std::find(ends.begin(), ends.begin() + readings, end) == ends.begin() + readings) ends[readings++] = end;
  }
  if (readings == 1) return size;
  for (std::size_t i = 0; i < readings; ++i) {
    if (WholeFramesToTheEnd(audio.substr(0, ends[i]))) return ends[i];
  }
  return ends[0];
}

std::size_t SamplesPerFrame(const FrameHeader& header) {
  if (header.layer == 1) return 384;
  return header.layer == 3 && header.version != MpegVersion::Mpeg1 ? 576 : 1152;
}

constexpr std::uint32_t kXingFlags = 0x7;  // frames, bytes and table of contents
constexpr std::size_t kXingLength = 4 + 4 + 4 + 4 + 100;

// The header of the stream's header frame: the first frame's stream and
// channel mode, no CRC, and its bitrate, so that a stream of one bitrate stays
// one to decoders that read none of the header frame, or the lowest above it
// whose frame holds the header; none for layer I or II.
std::optional<std::string> SlotHeader(const FrameHeader& first, std::string_view firstHeader) {
  if (first.layer != 3) return std::nullopt;
  std::string header(firstHeader);
  header[1] = static_cast<char>(ByteAt(header, 1) | 0x01);
  header[3] = static_cast<char>(ByteAt(header, 3) & 0xC0);
  for (unsigned index = first.bitrateIndex;; ++index) {
    header[2] = static_cast<char>(index << 4 | first.sampleRateIndex << 2);
    if (ReadFrameHeader(header, 0)->length >= 4 + SideInfoLength(first) + kXingLength) return header;
  }
}

void AppendBigEndian(std::string& bytes, std::uint64_t value) {
  const auto field = static_cast<std::uint32_t>(std::min<std::uint64_t>(value, UINT32_MAX));
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(field >> shift & 0xFF);
}

}  // namespace

void FrameOffsets::Add(std::uint64_t offset) {
  if (frames_ % stride_ == 0) {
    if (count_ == kRoom) {
      for (std::size_t i = 0; i < kRoom / 2; ++i) offsets_[i] = offsets_[2 * i];
      count_ = kRoom / 2;
      stride_ *= 2;
    }
    offsets_[count_++] = offset;
  }
  ++frames_;
}

std::uint64_t FrameOffsets::At(std::uint64_t frame) const {
  return offsets_[std::min<std::uint64_t>(frame / stride_, count_ - 1)];
}

JoinStep Mp3Join::Append(std::string_view reply) {
  std::size_t start = 0;
  while (const std::size_t tag = Id3v2Length(reply, start)) start += tag;
  std::string_view audio = reply.substr(start);
  audio = audio.substr(0, AudioEnd(audio));

  // Changed on a copy, kept only when the whole reply joins.
  Mp3Join next = *this;
  std::optional<FrameHeader> form;
  if (!firstHeader_.empty()) form = ReadFrameHeader(firstHeader_, 0);
  std::size_t frames = 0;
  bool differs = false;
  const FrameWalk walk = WalkFrames(audio, [&](std::size_t offset, std::size_t at, const FrameHeader& frame) {
    if (!form) {
      form = frame;
      next.firstHeader_ = audio.substr(at, 4);
    }
    differs = differs || !SameForm(frame, *form);
    next.bitrateVaries_ = next.bitrateVaries_ || frame.bitrateIndex != form->bitrateIndex;
    next.offsets_.Add(bytes_ + offset);
    ++frames;
  });
  if (frames == 0) return JoinFault::NoAudio;
  if (differs) return JoinFault::FormDiffers;
  next.bytes_ += walk.keptBytes;
  next.framesOnly_ = next.framesOnly_ && !walk.keptNoFrame;
  *this = std::move(next);

  const int sampleRate = kSampleRates[static_cast<int>(form->version)][form->sampleRateIndex];
  JoinedPiece piece{{}, frames, SamplesPerFrame(*form), sampleRate};
  piece.audio.reserve(walk.keptBytes);
  for (const auto& [begin, end] : walk.kept) piece.audio.append(audio.substr(begin, end - begin));
  return piece;
}

std::size_t Mp3Join::HeaderSlotLength() const {
  if (firstHeader_.empty()) return 0;
  const std::optional<std::string> header = SlotHeader(*ReadFrameHeader(firstHeader_, 0), firstHeader_);
  return header ? ReadFrameHeader(*header, 0)->length : 0;
}

// The slot holds a frame of the stream's own form, so that decoders read the
// stream from its first byte. Where every byte kept is a frame, it counts
// them, their bytes and where each hundredth of their time begins: "Xing"
// where the bitrate varies, "Info", as LAME writes it, where it does not.
// Without it decoders guess the length and the places they seek to from the
// first frames. Bytes that are no frame leave no count to trust, so the slot
// is then a frame of silence, which is what decoders that read no header
// frame make of a counting one too; the others skip a counting frame.
std::string Mp3Join::HeaderFrame() const {
  const std::size_t length = HeaderSlotLength();
  if (length == 0) return {};
  const FrameHeader first = *ReadFrameHeader(firstHeader_, 0);
  std::string frame = *SlotHeader(first, firstHeader_);
  frame.resize(4 + SideInfoLength(first), '\0');
  if (framesOnly_) {
    frame += bitrateVaries_ ? "Xing" : "Info";
    AppendBigEndian(frame, kXingFlags);
    const std::uint64_t frames = offsets_.Frames();
    const std::uint64_t bytes = length + bytes_;
    AppendBigEndian(frame, frames);
    AppendBigEndian(frame, bytes);
    // Each entry: where the frame at that hundredth of the frames begins, in
    // 256ths of the bytes.
    for (std::uint64_t percent = 0; percent < 100; ++percent) {
      const std::uint64_t offset = length + offsets_.At(percent * frames / 100);
      frame += static_cast<char>(std::min<std::uint64_t>(offset * 256 / bytes, 255));
    }
  }
  frame.resize(length, '\0');
  return frame;
}

}  // namespace quillora
