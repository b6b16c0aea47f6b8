/*
 * Builds MP3 replies for tests: a 16-bit PCM WAV of a sine tone is written by hand, the lame
 * program encodes it with tags, a bitrate mode, a rate and a channel mode, and the MP3's bytes are
 * returned.
 */
#include "tests/support/sound/LameReply.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "platform/files/FileIo.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/process/RunProgram.h"

namespace quillora {

void WriteTone(const std::filesystem::path& file, int samples, double frequency, int rate, int channels, int silence) {
  // Appends value as `size` little-endian bytes, lowest first; for example, 16 with size 4 gives
  // 0x10 0x00 0x00 0x00.
  const auto field = [](std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  const int frameBytes = 2 * channels;
  const int all = samples + silence;
  std::string wav = "RIFF";
  // The RIFF size counts what follows its 8 bytes: 36 header bytes plus the data, so 1000 mono
  // frames give 36 + 2000 = 2036.
  field(wav, 36 + frameBytes * all, 4);
  wav += "WAVEfmt ";
  field(wav, 16, 4);
  field(wav, 1, 2);  // PCM
  field(wav, channels, 2);
  field(wav, rate, 4);
  field(wav, frameBytes * rate, 4);
  field(wav, frameBytes, 2);
  field(wav, 16, 2);
  wav += "data";
  field(wav, frameBytes * all, 4);
  for (int i = 0; i < all; ++i) {
    // The peak is 8000, well under the 16-bit limit of 32767; frames from `samples` on are zero.
    const double value = i < samples ? 8000 * std::sin(2 * std::numbers::pi * frequency * i / rate) : 0;
    for (int channel = 0; channel < channels; ++channel) {
      // Negative values sign-extend to uint32, so the two low bytes written are the sample's
      // 16-bit two's-complement form.
      field(wav, static_cast<std::uint32_t>(static_cast<std::int16_t>(value)), 2);
    }
  }
  WriteFile(file, wav);
}

std::string LameReply(const std::filesystem::path& folder, const std::string& name, int samples, double frequency,
                      Encoding encoding, int silence) {
  const std::filesystem::path wav = folder / (name + ".wav");
  const std::filesystem::path mp3 = folder / (name + ".mp3");
  WriteTone(wav, samples, frequency, encoding.rate, encoding.channels, silence);
  std::vector<std::string> lame{"lame", "--quiet", "--add-id3v2", "--tt", name};
  if (encoding.vbr) {
    lame.insert(lame.end(), {"-V", "5"});
  } else {
    lame.insert(lame.end(), {"-b", "32"});
  }
  // Requests plain stereo rather than letting lame pick the channel mode.
  if (encoding.channels == 2) lame.insert(lame.end(), {"-m", "s"});
  // Else lame picks its own rate for the bitrate: 22.05 kHz for 24 kHz.
  lame.insert(lame.end(), {"--resample", std::to_string(encoding.rate / 1000)});
  lame.insert(lame.end(), {wav.string(), mp3.string()});
  EXPECT_TRUE(RunProgram(lame));
  return ReadWholeFile(mp3);
}

}  // namespace quillora
