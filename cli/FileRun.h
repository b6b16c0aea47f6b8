// The run of one input of quillora-say: its text read as 打开TXT reads a file,
// spoken in the window's pieces with the window's retries, the MP3 (and the
// subtitles asked for) written under temporary names and renamed when whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "cli/ExitStatus.h"
#include "cli/ProgressLine.h"
#include "platform/http/Sender.h"
#include "synthesis/SynthesisRequest.h"

namespace quillora {

// What every input's run shares.
struct RunSettings {
  http::Route synthesisRoute;
  http::Sender send;
  std::u16string token;
  VoiceChoices choices;
  std::size_t jobs = 1;
  bool srt = false;
  bool lrc = false;
};

struct InputFile {
  std::string name;                           // as given, for messages
  std::optional<std::filesystem::path> path;  // none: standard input
  std::filesystem::path mp3;
};

// Where the outputs of an input go: -o, else its name with ".mp3" for its
// extension in --out-dir or beside it. The subtitles take the MP3's name.
std::filesystem::path Mp3PathOf(const std::filesystem::path& input, const std::filesystem::path& outDir);
std::filesystem::path SubtitlePathOf(const std::filesystem::path& mp3, const char* extension);

// Errors go to standard error, one line each, naming the input.
ExitStatus SayFile(const InputFile& input, const RunSettings& settings, ProgressLine& progress);

}  // namespace quillora
