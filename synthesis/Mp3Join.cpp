#include "synthesis/Mp3Join.h"

#include <algorithm>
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
  int layer;            // 1 to 3
  bool crc;             // a 16-bit CRC follows the header
  unsigned bitrateIndex;
  unsigned sampleRateIndex;  // with the version, the sample rate
  bool mono;
  std::size_t length;  // the whole frame, header included
};

// kbit/s by [MPEG-1 or not][layer - 1][index]; index 0 is the free format,
// whose length no header gives, and 15 is not allowed.
constexpr int kBitrates[2][3][15] = {
    {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
     {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
     {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
    {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
     {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};

// Hz by [version][index]; index 3 is not allowed.
constexpr int kSampleRates[3][3] = {{44100, 48000, 32000}, {22050, 24000, 16000}, {11025, 12000, 8000}};

constexpr std::size_t kId3v2HeaderLength = 10;  // and of its footer
constexpr std::size_t kId3v1Length = 128;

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
  const MpegVersion version =
      versionBits == 3 ? MpegVersion::Mpeg1 : versionBits == 2 ? MpegVersion::Mpeg2 : MpegVersion::Mpeg25;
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
// [begin, end) ranges in order, and the frames among them.
struct FrameWalk {
  std::vector<std::pair<std::size_t, std::size_t>> kept;
  std::vector<std::pair<std::size_t, FrameHeader>> keptFrames;  // where each starts
  bool allFrames = true;  // every byte was a whole frame
  bool keptNoFrame = false;

  void Keep(std::size_t begin, std::size_t end) {
    if (!kept.empty() && kept.back().second == begin) {
      kept.back().second = end;
    } else {
      kept.emplace_back(begin, end);
    }
  }
};

FrameWalk WalkFrames(std::string_view audio) {
  FrameWalk walk;
  bool firstFrame = true;
  std::size_t at = 0;
  while (at < audio.size()) {
    if (const std::optional<FrameHeader> frame = FrameAt(audio, at)) {
      if (!(firstFrame && IsHeaderFrame(audio.substr(at, frame->length), *frame))) {
        walk.Keep(at, at + frame->length);
        walk.keptFrames.emplace_back(at, *frame);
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

constexpr std::uint32_t kXingFlags = 0x7;  // frames, bytes and table of contents
constexpr std::size_t kXingLength = 4 + 4 + 4 + 4 + 100;

void AppendBigEndian(std::string& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
}

}  // namespace

// The frames of a join whose bitrate varies go behind a Xing frame of their
// own stream that counts them, their bytes and where each hundredth of their
// time begins: without it decoders guess the length and the places they seek
// to from the bitrate of the first frames. A constant bitrate tells both
// exactly, and frames of several streams or bytes that are no frame leave no
// count to trust, so those joins have none. Xing-aware decoders skip the frame;
// to others it is one frame of silence, as in every encoder's VBR file.
std::string Mp3Join::HeaderFrame() const {
  if (!oneStream_ || !bitrateVaries_) return {};
  const FrameHeader first = *ReadFrameHeader(firstHeader_, 0);
  // The lowest bitrate whose frame holds the header; the highest always does.
  const unsigned char versionBits = first.version == MpegVersion::Mpeg1   ? 3
                                    : first.version == MpegVersion::Mpeg2 ? 2
                                                                          : 0;
  std::string frame(4, '\xFF');
  frame[1] = static_cast<char>(0xE0 | versionBits << 3 | 0x1 << 1 | 0x1);  // layer III, no CRC
  frame[3] = static_cast<char>(first.mono ? 0xC0 : 0x00);
  std::optional<FrameHeader> header;
  for (unsigned index = 1; !header || header->length < 4 + SideInfoLength(first) + kXingLength; ++index) {
    frame[2] = static_cast<char>(index << 4 | first.sampleRateIndex << 2);
    header = ReadFrameHeader(frame, 0);
  }
  frame.resize(4 + SideInfoLength(first), '\0');
  frame += "Xing";
  AppendBigEndian(frame, kXingFlags);
  const std::vector<std::uint32_t>& lengths = frameLengths_;
  std::uint64_t bytes = header->length;
  for (const std::uint32_t length : lengths) bytes += length;
  AppendBigEndian(frame, static_cast<std::uint32_t>(lengths.size()));
  AppendBigEndian(frame, static_cast<std::uint32_t>(bytes));
  // Each entry: where the frame at that hundredth of the frames begins, in
  // 256ths of the bytes.
  std::uint64_t offset = header->length;
  std::size_t counted = 0;
  for (std::size_t percent = 0; percent < 100; ++percent) {
    for (; counted < percent * lengths.size() / 100; ++counted) offset += lengths[counted];
    frame += static_cast<char>(std::min<std::uint64_t>(offset * 256 / bytes, 255));
  }
  frame.resize(header->length, '\0');
  return frame;
}

void Mp3Join::Append(std::string_view reply) {
  std::size_t start = 0;
  while (const std::size_t tag = Id3v2Length(reply, start)) start += tag;
  std::string_view audio = reply.substr(start);

  FrameWalk walk;
  if (audio.size() >= kId3v1Length && HasAt(audio, audio.size() - kId3v1Length, "TAG")) {
    // "TAG" can also stand inside a last frame: the tag is there unless only
    // the walk through those bytes finds whole frames to the end.
    walk = WalkFrames(audio.substr(0, audio.size() - kId3v1Length));
    if (!walk.allFrames) {
      FrameWalk whole = WalkFrames(audio);
      if (whole.allFrames) walk = std::move(whole);
    }
  } else {
    walk = WalkFrames(audio);
  }
  for (const auto& [begin, end] : walk.kept) joined_.append(audio.substr(begin, end - begin));

  oneStream_ = oneStream_ && !walk.keptNoFrame;
  for (const auto& [at, frame] : walk.keptFrames) {
    if (firstHeader_.empty()) firstHeader_ = audio.substr(at, 4);
    const FrameHeader first = *ReadFrameHeader(firstHeader_, 0);
    frameLengths_.push_back(static_cast<std::uint32_t>(frame.length));
    oneStream_ = oneStream_ && frame.layer == 3 && SameStream(frame, first) && frame.mono == first.mono;
    bitrateVaries_ = bitrateVaries_ || frame.bitrateIndex != first.bitrateIndex;
  }
}

std::string Mp3Join::Take() {
  std::string joined = HeaderFrame() + std::exchange(joined_, {});
  firstHeader_.clear();
  frameLengths_.clear();
  oneStream_ = true;
  bitrateVaries_ = false;
  return joined;
}

}  // namespace quillora
