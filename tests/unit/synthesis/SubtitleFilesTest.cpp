// The subtitle files of a long text read back by readers other than ours:
// python3-srt for SubRip, and a small LRC reader written to the format.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/codepage/Utf.h"
#include "platform/files/FileIo.h"
#include "synthesis/Subtitles.h"
#include "synthesis/TextPieces.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/process/RunProgram.h"

namespace quillora {
namespace {

using std::chrono::milliseconds;

constexpr int kRate = 16000;

// Prints each cue as its number, start and end in milliseconds and its text,
// tab apart, its line breaks as "|"; srt.parse fails on what is no SubRip.
// Debian's own Python, which python3-srt is installed for.
constexpr const char* kSrtReader = R"(
import srt, sys
with open(sys.argv[1], encoding="utf-8-sig", newline="") as f:
    for cue in srt.parse(f.read(), ignore_errors=False):
        ms = lambda t: t // __import__("datetime").timedelta(milliseconds=1)
        text = cue.content.replace("\r\n", "|").replace("\n", "|")
        print(f"{cue.index}\t{ms(cue.start)}\t{ms(cue.end)}\t{text}")
)";

struct ReadCue {
  int index;
  long long start, end;  // ms
  std::string text;
};

// Each line "[mm:ss.xx]text", CR LF after it; a line of another form fails.
struct LrcLine {
  long long hundredths;
  std::string text;
};

// "[mm:ss.xx]text", at least two digits of minutes and seconds below 60:
// the time in hundredths and the text. (Read by hand: GCC 12 warns inside
// <regex> under the sanitizers' flags.)
std::optional<LrcLine> ParseLrcLine(const std::string& line) {
  const auto digits = [&line](std::size_t from, std::size_t to) {
    return to <= line.size() && from < to &&
           std::all_of(line.begin() + static_cast<std::ptrdiff_t>(from), line.begin() + static_cast<std::ptrdiff_t>(to),
                       [](char c) { return c >= '0' && c <= '9'; });
  };
  const std::size_t colon = line.find(':');
  if (line.empty() || line[0] != '[' || colon == std::string::npos || colon < 3 || !digits(1, colon)) return {};
  const std::size_t seconds = colon + 1;
  if (!digits(seconds, seconds + 2) || line.size() < seconds + 6 || line[seconds + 2] != '.' ||
      !digits(seconds + 3, seconds + 5) || line[seconds + 5] != ']') {
    return {};
  }
  const long long minutes = std::stoll(line.substr(1, colon - 1));
  const long long wholeSeconds = std::stoll(line.substr(seconds, 2));
  if (wholeSeconds >= 60) return {};
  return LrcLine{minutes * 6000 + wholeSeconds * 100 + std::stoll(line.substr(seconds + 3, 2)),
                 line.substr(seconds + 6)};
}

std::vector<LrcLine> ReadLrc(const std::string& bytes) {
  std::vector<LrcLine> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF";
      break;
    }
    const std::string line = bytes.substr(at, end - at);
    const std::optional<LrcLine> parsed = ParseLrcLine(line);
    if (!parsed || parsed->text.find_first_of("\r\n") != std::string::npos) {
      ADD_FAILURE() << "not an LRC line: " << line;
      break;
    }
    lines.push_back(*parsed);
    at = end + 2;
  }
  return lines;
}

class SubtitleFilesReadBack : public ScratchFolderTest {
 protected:
  // A 20,000-character text of Chinese and English in pieces of many
  // lengths, each lasting frames of 576 samples.
  void SetUp() override {
    ScratchFolderTest::SetUp();
    std::u16string text;
    while (text.size() < 20000) {
      text += u"第一章的内容在这里继续，声音会一段一段地合成，然后连成一个文件。增长了18.4%。";
      text += u"The pieces are cut at punctuation, each one a request of its own! ";
    }
    std::size_t i = 0;
    for (const std::u16string_view piece : CutIntoPieces(text, 900)) {
      pieces_.push_back({std::u16string(piece), (40 + i++ * 37 % 90) * std::uint64_t{576}});
      audioEnd_ += pieces_.back().samples;
    }
    cues_ = CuesOf(pieces_, kRate);
  }

  long long AudioEndMs() const { return static_cast<long long>(audioEnd_ * 1000 / kRate); }

  std::vector<TimedPiece> pieces_;
  std::uint64_t audioEnd_ = 0;
  std::vector<Cue> cues_;
};

TEST_F(SubtitleFilesReadBack, SrtByPythonSrt) {
  const auto file = folder_ / "speech.srt";
  WriteFile(file, SrtOf(cues_));
  ASSERT_TRUE(RunProgram({"/usr/bin/python3", "-c", kSrtReader, file.string()}, folder_ / "read.txt"));
  std::istringstream read(ReadWholeFile(folder_ / "read.txt"));
  std::vector<ReadCue> cues;
  for (std::string line; std::getline(read, line);) {
    ReadCue cue;
    std::istringstream fields(line);
    std::string start, end;
    std::getline(fields, start, '\t');
    cue.index = std::stoi(start);
    std::getline(fields, start, '\t');
    std::getline(fields, end, '\t');
    std::getline(fields, cue.text);
    cue.start = std::stoll(start);
    cue.end = std::stoll(end);
    cues.push_back(cue);
  }
  ASSERT_EQ(cues.size(), cues_.size());
  for (std::size_t i = 0; i < cues.size(); ++i) {
    std::string text = ToUtf8(cues_[i].text);
    std::replace(text.begin(), text.end(), '\n', '|');
    EXPECT_EQ(cues[i].index, static_cast<int>(i + 1));
    EXPECT_EQ(cues[i].text, text);
    EXPECT_EQ(cues[i].start, cues_[i].start.count());
    EXPECT_LT(cues[i].start, cues[i].end);
    if (i > 0) {
      EXPECT_EQ(cues[i - 1].end, cues[i].start);
    }
  }
  EXPECT_LE(cues.back().end, AudioEndMs() + 1);
}

TEST_F(SubtitleFilesReadBack, LrcByALineReader) {
  const std::vector<LrcLine> lines = ReadLrc(LrcOf(cues_));
  ASSERT_EQ(lines.size(), cues_.size() + 1);
  for (std::size_t i = 0; i < cues_.size(); ++i) {
    std::string text = ToUtf8(cues_[i].text);
    std::replace(text.begin(), text.end(), '\n', ' ');
    EXPECT_EQ(lines[i].text, text);
    // A hundredth at most before the cue, never after it.
    EXPECT_LE(lines[i].hundredths * 10, cues_[i].start.count());
    EXPECT_GT(lines[i].hundredths * 10 + 10, cues_[i].start.count());
    EXPECT_LT(lines[i].hundredths, lines[i + 1].hundredths);
  }
  EXPECT_EQ(lines.back().text, "");
  EXPECT_LE(lines.back().hundredths * 10, AudioEndMs());
}

}  // namespace
}  // namespace quillora
