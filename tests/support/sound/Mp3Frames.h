// MPEG audio frames and tags made by hand, for the join's tests and fuzzer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

// A frame header and what it implies, worked out by hand from the format's
// tables rather than by the code under test.
struct FrameKind {
  const char* what;
  unsigned char header[4];
  std::size_t length;         // the whole frame, padding bit clear
  std::size_t paddingLength;  // what the padding bit adds: a slot, 4 bytes in layer I
  std::size_t sideInfoEnd;    // layer III: where the side information ends, CRC not counted
};

// MPEG-1 layer III, 128 kbit/s, 44.1 kHz, joint stereo: 144 * 128000 / 44100.
inline constexpr FrameKind kMpeg1Layer3Stereo{"mpeg1Layer3Stereo", {0xFF, 0xFB, 0x90, 0x44}, 417, 1, 4 + 32};
// The same with a CRC after the header.
inline constexpr FrameKind kMpeg1Layer3StereoCrc{"mpeg1Layer3StereoCrc", {0xFF, 0xFA, 0x90, 0x44}, 417, 1, 4 + 32};
// The same stream at 64 kbit/s: 144 * 64000 / 44100.
inline constexpr FrameKind kMpeg1Layer3Stereo64{"mpeg1Layer3Stereo64", {0xFF, 0xFB, 0x50, 0x44}, 208, 1, 4 + 32};
// MPEG-1 layer III, 64 kbit/s, 44.1 kHz, mono: 144 * 64000 / 44100.
inline constexpr FrameKind kMpeg1Layer3Mono{"mpeg1Layer3Mono", {0xFF, 0xFB, 0x50, 0xC4}, 208, 1, 4 + 17};
// MPEG-2 layer III, 64 kbit/s, 22.05 kHz, stereo: 72 * 64000 / 22050.
inline constexpr FrameKind kMpeg2Layer3Stereo{"mpeg2Layer3Stereo", {0xFF, 0xF3, 0x80, 0x04}, 208, 1, 4 + 17};
// MPEG-2 layer III, 16 kbit/s, 16 kHz, mono: 72 * 16000 / 16000.
inline constexpr FrameKind kMpeg2Layer3Mono{"mpeg2Layer3Mono", {0xFF, 0xF3, 0x28, 0xC4}, 72, 1, 4 + 9};
// The same stream at 32 kbit/s: 72 * 32000 / 16000.
inline constexpr FrameKind kMpeg2Layer3Mono32{"mpeg2Layer3Mono32", {0xFF, 0xF3, 0x48, 0xC4}, 144, 1, 4 + 9};
// MPEG-2.5 layer III, 8 kbit/s, 8 kHz, mono: 72 * 8000 / 8000.
inline constexpr FrameKind kMpeg25Layer3Mono{"mpeg25Layer3Mono", {0xFF, 0xE3, 0x18, 0xC4}, 72, 1, 4 + 9};
// MPEG-1 layer II, 192 kbit/s, 48 kHz, stereo: 144 * 192000 / 48000.
inline constexpr FrameKind kMpeg1Layer2{"mpeg1Layer2", {0xFF, 0xFD, 0xA4, 0x04}, 576, 1, 0};
// The same stream at 80 kbit/s: 144 * 80000 / 48000.
inline constexpr FrameKind kMpeg1Layer2At80{"mpeg1Layer2At80", {0xFF, 0xFD, 0x54, 0x04}, 240, 1, 0};
// MPEG-2 layer II, 64 kbit/s, 24 kHz, stereo: 144 * 64000 / 24000.
inline constexpr FrameKind kMpeg2Layer2{"mpeg2Layer2", {0xFF, 0xF5, 0x84, 0x04}, 384, 1, 0};
// MPEG-1 layer I, 384 kbit/s, 32 kHz, stereo: (12 * 384000 / 32000) slots of 4.
inline constexpr FrameKind kMpeg1Layer1{"mpeg1Layer1", {0xFF, 0xFF, 0xC8, 0x04}, 576, 4, 0};
// MPEG-2 layer I, 64 kbit/s, 22.05 kHz, stereo: (12 * 64000 / 22050, cut to 34) slots of 4.
inline constexpr FrameKind kMpeg2Layer1{"mpeg2Layer1", {0xFF, 0xF7, 0x40, 0x04}, 136, 4, 0};

// The smallest and one of the largest frames, for what a join holds: MPEG-2
// layer III, 8 kbit/s, 24 kHz, mono: 72 * 8000 / 24000; MPEG-1 layer III,
// 320 kbit/s, 32 kHz, stereo: 144 * 320000 / 32000.
inline constexpr FrameKind kMpeg2Layer3Mono8{"mpeg2Layer3Mono8", {0xFF, 0xF3, 0x14, 0xC4}, 24, 1, 4 + 9};
// The same 24 kHz stream at 32 kbit/s: 72 * 32000 / 24000.
inline constexpr FrameKind kMpeg2Layer3Mono8At32{"mpeg2Layer3Mono8At32", {0xFF, 0xF3, 0x44, 0xC4}, 96, 1, 4 + 9};
inline constexpr FrameKind kMpeg1Layer3Stereo320{"mpeg1Layer3Stereo320", {0xFF, 0xFB, 0xE8, 0x04}, 1440, 1, 4 + 32};

inline constexpr const FrameKind* kFrameKinds[] = {
    &kMpeg1Layer3Stereo, &kMpeg1Layer3StereoCrc, &kMpeg1Layer3Stereo64, &kMpeg1Layer3Mono, &kMpeg2Layer3Stereo,
    &kMpeg2Layer3Mono,   &kMpeg2Layer3Mono32,    &kMpeg25Layer3Mono,    &kMpeg1Layer2,     &kMpeg1Layer2At80,
    &kMpeg2Layer2,       &kMpeg1Layer1,          &kMpeg2Layer1};

// A whole frame of this kind; the bytes after its header are all `fill`,
// which must be no 0xFF, so that no other header starts among them.
inline std::string Frame(const FrameKind& kind, char fill = 'a', bool padded = false) {
  std::string frame(kind.length + (padded ? kind.paddingLength : 0), fill);
  for (std::size_t i = 0; i < 4; ++i) frame[i] = static_cast<char>(kind.header[i]);
  if (padded) frame[2] = static_cast<char>(kind.header[2] | 0x02);
  return frame;
}

// A frame of this kind with `marker` written `at` bytes from its start.
inline std::string FrameWith(const FrameKind& kind, std::string_view marker, std::size_t at) {
  std::string frame = Frame(kind, '\0');
  frame.replace(at, marker.size(), marker);
  return frame;
}

// An ID3v2.4 tag of `size` bytes after its header, its size synchsafe (7
// bits a byte); with a footer, flagged in the header and appended.
inline std::string Id3v2Tag(std::size_t size, bool footer = false) {
  std::string tag = "ID3\x04";
  tag += '\0';
  tag += static_cast<char>(footer ? 0x10 : 0);
  for (int shift = 21; shift >= 0; shift -= 7) tag += static_cast<char>(size >> shift & 0x7F);
  tag += std::string(size, '\0');
  if (footer) tag += "3DI" + tag.substr(3, 7);
  return tag;
}

// An APEv2 tag of one item, "Title": its items and a footer, whose size
// counts both, and with `header` a header ahead of them, flagged in both.
inline std::string ApeTag(std::string_view title, bool header = false) {
  const auto field = [](std::size_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
    return bytes;
  };
  const std::string items = field(title.size()) + field(0) + std::string("Title\0", 6) + std::string(title);
  const auto part = [&](std::size_t flags) {
    return "APETAGEX" + field(2000) + field(items.size() + 32) + field(1) + field(flags) + std::string(8, '\0');
  };
  const std::size_t hasHeader = header ? 0x80000000u : 0;
  return (header ? part(hasHeader | 0x20000000u) : "") + items + part(hasHeader);
}

// An ID3v1 tag: "TAG" and 125 bytes of title, artist and so on.
inline std::string Id3v1Tag() {
  std::string tag = "TAG" + std::string(125, '\0');
  tag.replace(3, 5, "title");
  return tag;
}

}  // namespace quillora
