// quillora-say's outputs of a long text on a disk that fills up, fails to
// flush or to rename: each failed output, the MP3 or a subtitle file, ends the
// file with status 6 and a message naming it as the user knows it, the old
// output whole and no temporary left. And a temporary's name found taken by a
// planted link is never written through.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "cli/FileRun.h"
#include "platform/codepage/Utf.h"
#include "platform/files/FileIo.h"
#include "tests/support/faults/FailingCalls.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;
using faults::Call;

// Sentences enough for many pieces.
std::string LongText() {
  std::string text;
  for (int sentence = 1; text.size() < 60000; ++sentence) {
    text.append("第").append(std::to_string(sentence)).append("句话说今天天气很好。");
  }
  return text;
}

class SayOutputs : public ScratchFolderTest {
 protected:
  void SetUp() override {
    ScratchFolderTest::SetUp();
    WriteFile(folder_ / "long2.txt", LongText());
    for (const char* output : {"long2.mp3", "long2.srt", "long2.lrc"}) WriteFile(folder_ / output, "old");
  }

  // The run of long2.txt with subtitles of both kinds; what it says on
  // standard error.
  ExitStatus Say(std::string& said) {
    const http::Sender send = [](const http::Route&, const http::BodyLimitFor&, std::string_view) -> http::Outcome {
      return http::Reply{200, "audio/mp3", Frame(kMpeg2Layer3Mono) + Frame(kMpeg2Layer3Mono)};
    };
    const RunSettings settings{
        {{"tsn.example.test", 443}, {}, {}}, send, u"t", {u"5", u"0", u"5", u"5"}, 2, true, true};
    ProgressLine progress(false);
    testing::internal::CaptureStderr();
    const ExitStatus status = SayFile({"long2.txt", folder_ / "long2.txt", folder_ / "long2.mp3"}, settings, progress);
    said = testing::internal::GetCapturedStderr();
    return status;
  }

  std::set<std::string> Listing() const {
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename());
    return names;
  }
};

struct OutputFault {
  const char* what;
  faults::Fault fault;
  const char* output;  // the one that fails
  const char* reason;  // the system's text for the fault's error
};

void PrintTo(const OutputFault& c, std::ostream* out) { *out << c.what; }

class SayOutputFault : public SayOutputs, public testing::WithParamInterface<OutputFault> {};

TEST_P(SayOutputFault, EndsWithSixNamingTheOutputAndKeepsTheOldOne) {
  const OutputFault& fault = GetParam();
  std::string said;
  ExitStatus status{};
  bool hit = false;
  {
    const faults::ArmedFault armed(fault.fault);
    status = Say(said);
    hit = armed.Hit();
  }
  ASSERT_TRUE(hit) << "the run never made the call that fails";
  EXPECT_EQ(status, ExitStatus::OutputUnwritable);
  EXPECT_EQ(said, "quillora-say: long2.txt: 写不了输出文件 " + (folder_ / fault.output).string() + ": " + fault.reason +
                      "\n");
  EXPECT_EQ(ReadWholeFile(folder_ / fault.output), "old");
  EXPECT_EQ(Listing(), (std::set<std::string>{"long2.txt", "long2.mp3", "long2.srt", "long2.lrc"}))
      << "no temporary is left";
  // The outputs before it were written; the MP3 that failed leaves no subtitles.
  if (std::string(fault.output) != "long2.mp3") {
    EXPECT_NE(ReadWholeFile(folder_ / "long2.mp3"), "old");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SayOutputFault,
    testing::Values(
        OutputFault{
            "TheMp3sDiskFillsUp", {Call::Write, ENOSPC, 0, ".long2.mp3."}, "long2.mp3", "No space left on device"},
        OutputFault{"TheMp3sDiskFillsUpLater",
                    {Call::Write, ENOSPC, 3000, ".long2.mp3."},
                    "long2.mp3",
                    "No space left on device"},
        OutputFault{"TheMp3sFlushFails", {Call::Fsync, EIO, 0, ".long2.mp3."}, "long2.mp3", "Input/output error"},
        OutputFault{
            "TheMp3sRenameFails", {Call::Rename, EPERM, 0, "long2.mp3"}, "long2.mp3", "Operation not permitted"},
        OutputFault{
            "TheSrtsDiskFillsUp", {Call::Write, ENOSPC, 0, ".long2.srt."}, "long2.srt", "No space left on device"},
        OutputFault{"TheSrtsFlushFails", {Call::Fsync, EIO, 0, ".long2.srt."}, "long2.srt", "Input/output error"},
        OutputFault{"TheLrcsCloseFails", {Call::Close, EDQUOT, 0, ".long2.lrc."}, "long2.lrc", "Disk quota exceeded"},
        OutputFault{
            "TheLrcsRenameFails", {Call::Rename, EPERM, 0, "long2.lrc"}, "long2.lrc", "Operation not permitted"}),
    [](const auto& info) { return std::string(info.param.what); });

// Another user may plant a link to a file of ours where a temporary is about
// to be made; the run draws another name and leaves both alone.
class SayTakenName : public SayOutputs, public testing::WithParamInterface<const char*> {};

TEST_P(SayTakenName, IsNeverWrittenThrough) {
  const fs::path victim = folder_ / "victim";
  WriteFile(victim, "the user's own");
  std::string said;
  ExitStatus status{};
  fs::path planted;
  {
    const faults::PlantedLink link(GetParam(), victim);
    status = Say(said);
    planted = link.Where();
  }
  ASSERT_FALSE(planted.empty()) << "no temporary was made";
  EXPECT_EQ(status, ExitStatus::Written) << said;
  EXPECT_TRUE(ReadWholeFile(victim) == "the user's own") << "written through the link";
  EXPECT_TRUE(fs::is_symlink(planted)) << "what was there is left there";
  for (const char* output : {"long2.mp3", "long2.srt", "long2.lrc"}) EXPECT_NE(ReadWholeFile(folder_ / output), "old");
}

INSTANTIATE_TEST_SUITE_P(Temporaries, SayTakenName, testing::Values(".long2.mp3.", ".long2.srt."),
                         [](const auto& info) { return std::string(info.param).substr(7, 3); });

}  // namespace
}  // namespace quillora
