// MP3 replies as lame makes them from tones, for what reads the join.
#pragma once

#include <filesystem>
#include <string>

namespace quillora {

// Speech's usual rate, for which lame makes MPEG-2 frames of 576 samples.
inline constexpr int kLameSpeechRate = 16000;

// How lame is asked to encode a reply.
struct Encoding {
  int rate = kLameSpeechRate;
  bool vbr = false;  // -V 5, else -b 32
  int channels = 1;
};

// A 16-bit WAV file of a tone, the same in every channel, then `silence`
// samples of silence.
void WriteTone(const std::filesystem::path& file, int samples, double frequency, int rate, int channels,
               int silence = 0);

// A reply as lame makes it, of the tone and silence: ID3v2 and ID3v1 tags
// around the frames, the first of them a Xing frame (VBR) or an Info frame
// (CBR). Its files are made in the folder under the name.
std::string LameReply(const std::filesystem::path& folder, const std::string& name, int samples, double frequency,
                      Encoding encoding = {}, int silence = 0);

}  // namespace quillora
