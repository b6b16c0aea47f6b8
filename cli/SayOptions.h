// quillora-say's command line: what it asks for, or why it ends at once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/ExitStatus.h"
#include "synthesis/SynthesisRequest.h"

namespace quillora {

// "-" among the inputs: standard input.
inline constexpr char kStandardInput[] = "-";

struct SayOptions {
  std::vector<std::string> inputs;  // UTF-8, as given
  std::string output;               // -o: the one input's MP3; empty: beside it
  std::string outDir;               // --out-dir; empty: beside each input
  bool srt = false;
  bool lrc = false;
  VoiceChoices choices;
  std::optional<std::u16string> token;
  std::size_t jobs = 2;
  bool quiet = false;
};

// --help (status 0, the text for standard output) or a wrong command line
// (status 1, the text for standard error).
struct EndAtOnce {
  ExitStatus status;
  std::string text;
};

// The largest -j: more requests in flight than this only meet the service's
// concurrency limit.
inline constexpr std::size_t kMostJobs = 8;

// arguments[0] is the program's name; all are UTF-8.
std::variant<SayOptions, EndAtOnce> ParseSayOptions(const std::vector<std::string>& arguments);

}  // namespace quillora
