// Replies made by lame, joined, and read back by standard decoders: sox and
// GStreamer (the player's) read a length from a header frame when there is
// one, mpg123 decodes every frame.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "synthesis/Mp3Join.h"
#include "tests/support/files/ScratchFolder.h"

extern char** environ;

namespace quillora {
namespace {

namespace fs = std::filesystem;

// Speech's usual rate, for which lame makes MPEG-2 frames of 576 samples.
constexpr int kSampleRate = 16000;
constexpr std::int64_t kFrameSamples = 576;

// Runs the program with these arguments, no shell between, its standard
// output into the file; true when it exits with 0.
bool RunProgram(const std::vector<std::string>& arguments, const fs::path& output = "/dev/null") {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t child = 0;
  const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    ADD_FAILURE() << argv[0] << " cannot be started (scripts/install-deps installs it)";
    return false;
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A mono 16-bit WAV file of a tone.
void WriteTone(const fs::path& file, int samples, double frequency) {
  const auto field = [](std::string& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  };
  std::string wav = "RIFF";
  field(wav, 36 + 2 * samples, 4);
  wav += "WAVEfmt ";
  field(wav, 16, 4);
  field(wav, 1, 2);  // PCM
  field(wav, 1, 2);  // mono
  field(wav, kSampleRate, 4);
  field(wav, 2 * kSampleRate, 4);
  field(wav, 2, 2);
  field(wav, 16, 2);
  wav += "data";
  field(wav, 2 * samples, 4);
  for (int i = 0; i < samples; ++i) {
    const double value = 8000 * std::sin(2 * std::numbers::pi * frequency * i / kSampleRate);
    field(wav, static_cast<std::uint32_t>(static_cast<std::int16_t>(value)), 2);
  }
  WriteFile(file, wav);
}

class Mp3JoinDecoderTest : public ScratchFolderTest {
 protected:
  // A reply as lame makes it: ID3v2 and ID3v1 tags around the frames, the
  // first of them a Xing frame (VBR) or an Info frame (CBR).
  std::string Reply(const std::string& name, int samples, double frequency, bool vbr) {
    const fs::path wav = folder_ / (name + ".wav");
    const fs::path mp3 = folder_ / (name + ".mp3");
    WriteTone(wav, samples, frequency);
    std::vector<std::string> lame{"lame", "--quiet", "--add-id3v2", "--tt", name};
    if (vbr) {
      lame.insert(lame.end(), {"-V", "5"});
    } else {
      lame.insert(lame.end(), {"-b", "32"});
    }
    lame.insert(lame.end(), {wav.string(), mp3.string()});
    EXPECT_TRUE(RunProgram(lame));
    return ReadWholeFile(mp3);
  }

  // The length in samples that sox gives the file.
  std::int64_t SoxSamples(const fs::path& file) {
    const fs::path output = folder_ / "soxi.txt";
    EXPECT_TRUE(RunProgram({"soxi", "-s", file.string()}, output));
    return std::stoll("0" + ReadWholeFile(output));
  }

  // The length in samples that GStreamer's discoverer gives the file, from
  // "Duration: 0:00:02.736000000".
  std::int64_t GstreamerSamples(const fs::path& file) {
    const fs::path output = folder_ / "discoverer.txt";
    EXPECT_TRUE(RunProgram({"gst-discoverer-1.0", file.string()}, output));
    const std::string report = ReadWholeFile(output);
    const std::size_t at = report.find("Duration: ");
    if (at == std::string::npos) {
      ADD_FAILURE() << "no duration in: " << report;
      return 0;
    }
    int hours = 0, minutes = 0;
    long long seconds = 0, nanoseconds = 0;
    EXPECT_EQ(std::sscanf(report.c_str() + at, "Duration: %d:%d:%lld.%lld", &hours, &minutes, &seconds, &nanoseconds), 4);
    const long long total = ((hours * 60LL + minutes) * 60 + seconds) * 1'000'000'000 + nanoseconds;
    return total * kSampleRate / 1'000'000'000;
  }

  // The samples that mpg123 decodes from the file; all its frames' without
  // the padding that a header frame tells it to skip.
  std::int64_t Mpg123Samples(const fs::path& file, bool skipPadding = true) {
    const fs::path output = folder_ / "decoded.raw";
    std::vector<std::string> mpg123{"mpg123", "--quiet", "--mono", "--outfile", output.string(), file.string()};
    if (!skipPadding) mpg123.insert(mpg123.begin() + 1, "--no-gapless");
    EXPECT_TRUE(RunProgram(mpg123));
    return static_cast<std::int64_t>(fs::file_size(output) / 2);
  }
};

TEST_F(Mp3JoinDecoderTest, DecodersReadTheJoinAsLongAsItsParts) {
  const std::vector<int> tones{11200, 20800, 7200};
  const std::vector<std::string> replies{Reply("first", tones[0], 440, true), Reply("second", tones[1], 660, false),
                                         Reply("third", tones[2], 330, true)};
  // lame's layout, which the join must undo.
  for (const std::string& reply : replies) {
    ASSERT_TRUE(reply.starts_with("ID3"));
    ASSERT_EQ(reply.substr(reply.size() - 128, 3), "TAG");
  }
  std::int64_t soxParts = 0;
  std::int64_t frameParts = 0;  // every audio frame of the parts
  Mp3Join join;
  for (std::size_t i = 0; i < replies.size(); ++i) {
    const fs::path part = folder_ / ("part" + std::to_string(i) + ".mp3");
    WriteFile(part, replies[i]);
    soxParts += SoxSamples(part);
    frameParts += Mpg123Samples(part, false);
    join.Append(replies[i]);
  }
  // sox reads the tones' lengths from the header frames.
  ASSERT_EQ(soxParts, tones[0] + tones[1] + tones[2]);
  const fs::path joined = folder_ / "joined.mp3";
  WriteFile(joined, join.Take());

  // The join lasts as long as the parts' frames: longer than their tones by
  // lame's padding at the ends of each part, which only the parts' own header
  // frames told of. Within one frame, for a decoder's own delay (mpg123 skips
  // 529 samples where a header frame stands). A part's header frame kept
  // would cut the join to the first part's length; without a header frame of
  // its own GStreamer would guess its length from the bitrate of the first
  // frames, 1367 samples over here.
  for (const std::int64_t samples : {SoxSamples(joined), GstreamerSamples(joined), Mpg123Samples(joined)}) {
    EXPECT_GT(samples, soxParts);
    EXPECT_NEAR(samples, frameParts, kFrameSamples);
  }
}

}  // namespace
}  // namespace quillora
