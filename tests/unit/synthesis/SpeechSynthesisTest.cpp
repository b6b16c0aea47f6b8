#include "synthesis/SpeechSynthesis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "synthesis/TempAudio.h"
#include "tests/support/ScratchFolder.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

http::Reply Audio(std::string body, std::string contentType = "audio/mp3") {
  return {200, std::move(contentType), std::move(body)};
}

// A synthesis against a scripted reply, recording what the operation asked of
// the world and in which order.
class SpeechSynthesisRun : public ScratchFolderTest {
 protected:
  SynthesisResult Run(http::Outcome reply, const fs::path& folder) {
    const SynthesisContext context{
        {{"tsn.example.test", 8443}, {}, {}},
        [this, reply](const http::Route& route, const http::BodyLimitFor& bodyLimit, std::string_view request) {
          events_.push_back("send " + route.endpoint.host);
          sent_ = std::string(request);
          for (const char* type : kTypes) limits_.push_back(bodyLimit(type));
          return reply;
        },
        folder,
        [this](const std::u16string& name) {
          name_ = name;
          events_.push_back("named");
        },
        [this] {
          if (events_.back() != "pump") events_.push_back("pump");
          // The file is on disk before the first message is pumped.
          if (fileWhilePumping_.empty()) fileWhilePumping_ = ReadWholeFile(TempAudioPath(folder_, name_));
        }};
    return SynthesizeSpeech({u"tok", u"你好\r\nABC", {u"5", u"0", u"5", u"5"}}, context);
  }

  static constexpr const char* kTypes[] = {"audio/mp3", "application/json", "text/plain", ""};

  std::vector<std::string> events_;
  std::string sent_;
  std::vector<http::BodyLimit> limits_;  // what the request was told of each of kTypes
  std::u16string name_;
  std::string fileWhilePumping_;
};

TEST_F(SpeechSynthesisRun, AudioIsWrittenUnderANewNameThenTheWindowIsPumped) {
  const SynthesisResult result = Run(Audio("ID3 audio"), folder_);
  ASSERT_TRUE(std::holds_alternative<AudioWritten>(result));
  EXPECT_EQ(std::get<AudioWritten>(result).path, TempAudioPath(folder_, name_));
  EXPECT_TRUE(IsTempAudioName(name_ + u".mp3"));
  EXPECT_EQ(ReadWholeFile(std::get<AudioWritten>(result).path), "ID3 audio");
  EXPECT_EQ(fileWhilePumping_, "ID3 audio");
  EXPECT_EQ(events_, (std::vector<std::string>{"send tsn.example.test", "named", "pump"}));
  std::vector<http::BodyLimit> synthesisLimits;
  for (const char* type : kTypes) synthesisLimits.push_back(SynthesisReplyLimit(type));
  EXPECT_EQ(limits_, synthesisLimits);
  EXPECT_EQ(sent_, BuildSynthesisRequest("tsn.example.test", u"tok", u"你好\r\nABC", {u"5", u"0", u"5", u"5"}));
}

// Anything that is not the service's error report is audio, an empty body too.
TEST_F(SpeechSynthesisRun, AnEmptyBodyWithoutTypeIsAnEmptyAudioFile) {
  const SynthesisResult result = Run(Audio("", ""), folder_);
  ASSERT_TRUE(std::holds_alternative<AudioWritten>(result));
  EXPECT_EQ(ReadWholeFile(std::get<AudioWritten>(result).path), "");
}

struct NoAudioCase {
  const char* name;
  http::Outcome reply;
  std::size_t kind;  // the index of the result's alternative
};

void PrintTo(const NoAudioCase& c, std::ostream* out) { *out << c.name; }

class SpeechSynthesisWithoutAudio : public SpeechSynthesisRun, public testing::WithParamInterface<NoAudioCase> {};

// Nothing is named, written or pumped.
TEST_P(SpeechSynthesisWithoutAudio, WritesNothing) {
  const SynthesisResult result = Run(GetParam().reply, folder_);
  EXPECT_EQ(result.index(), GetParam().kind);
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_TRUE(fs::is_empty(folder_));
}

INSTANTIATE_TEST_SUITE_P(
    Replies, SpeechSynthesisWithoutAudio,
    testing::Values(
        NoAudioCase{"serviceError", Audio(R"({"err_no":502,"err_msg":"bad token"})", "application/json"), 1},
        NoAudioCase{"textReport", Audio("busy", "text/plain; charset=utf-8"), 1},
        NoAudioCase{"refused", http::Failure{http::FailureKind::Network, 0, "refused"}, 2},
        NoAudioCase{"status404", http::Failure{http::FailureKind::Status, 404, ""}, 2}),
    [](const testing::TestParamInfo<NoAudioCase>& info) { return std::string(info.param.name); });

TEST_F(SpeechSynthesisRun, TheServiceErrorIsReadFromTheReport) {
  const SynthesisResult result = Run(Audio(R"({"err_no":502,"err_msg":"bad token"})", "application/json"), folder_);
  EXPECT_EQ(std::get<ServiceError>(result), (ServiceError{u"502", u"bad token"}));
}

// The new name is the current audio already, with no file under it, and
// nothing waits to play it.
TEST_F(SpeechSynthesisRun, AFileThatCannotBeWrittenIsAWriteFailureAfterTheNaming) {
  const fs::path missing = folder_ / "missing" / "";
  const SynthesisResult result = Run(Audio("ID3"), missing);
  ASSERT_TRUE(std::holds_alternative<WriteFailure>(result));
  const auto& failure = std::get<WriteFailure>(result);
  EXPECT_EQ(failure.path, TempAudioPath(missing, name_));
  EXPECT_EQ(failure.error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(events_.back(), "named");
}

}  // namespace
}  // namespace quillora
