#include "synthesis/SpeechSynthesis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "synthesis/TempAudio.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/sound/Mp3Frames.h"

namespace quillora {
namespace {

namespace fs = std::filesystem;

http::Reply Audio(std::string body, std::string contentType = "audio/mp3") {
  return {200, std::move(contentType), std::move(body)};
}

const VoiceChoices kChoices{u"5", u"0", u"5", u"5"};
const http::Endpoint kEndpoint{"tsn.example.test", 443};

// A synthesis against a scripted reply, recording what the operation asked of
// the world.
class SpeechSynthesisRun : public ScratchFolderTest {
 protected:
  SynthesisResult Run(std::u16string_view text, http::Outcome reply, const fs::path& folder) {
    const SynthesisContext context{
        {kEndpoint, {}, {}},
        [this, reply](const http::Route& route, const http::BodyLimitFor& bodyLimit, std::string_view request) {
          // The limit of audio, and what an error report is held to.
          events_.push_back("send " + route.endpoint.host + " " + std::to_string(bodyLimit("audio/mp3").bytes));
          reportLimits_.push_back(bodyLimit("application/json"));
          sent_.emplace_back(request);
          return reply;
        },
        folder};
    return SynthesizeSpeech(BuildSynthesisRequest(kEndpoint.host, u"tok", text, kChoices), context);
  }

  static constexpr const char* kTypes[] = {"audio/mp3", "application/json", "text/plain", ""};

  std::vector<std::string> events_;
  std::vector<std::string> sent_;
  std::vector<http::BodyLimit> reportLimits_;
};

TEST_F(SpeechSynthesisRun, OneRequestsAudioIsWrittenAsItCameUnderANewName) {
  const SynthesisResult result = Run(u"你好\r\nABC", Audio("ID3 audio"), folder_);
  ASSERT_TRUE(std::holds_alternative<AudioWritten>(result));
  const fs::path& path = std::get<AudioWritten>(result).path;
  EXPECT_EQ(path.parent_path(), folder_);
  EXPECT_TRUE(IsTempAudioName(path.filename().u16string()));
  EXPECT_EQ(ReadWholeFile(path), "ID3 audio");
  EXPECT_EQ(events_, (std::vector<std::string>{"send tsn.example.test " + std::to_string(kAudioReplyLimit)}));
  EXPECT_EQ(reportLimits_, (std::vector<http::BodyLimit>{SynthesisReplyLimit("application/json")}));
  EXPECT_EQ(sent_,
            (std::vector<std::string>{BuildSynthesisRequest("tsn.example.test", u"tok", u"你好\r\nABC", kChoices)}));
}

// Anything that is not the service's error report is audio, an empty body too.
TEST_F(SpeechSynthesisRun, AnEmptyBodyWithoutTypeIsAnEmptyAudioFile) {
  const SynthesisResult result = Run(u"x", Audio("", ""), folder_);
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

TEST_P(SpeechSynthesisWithoutAudio, WritesNothing) {
  const SynthesisResult result = Run(u"x", GetParam().reply, folder_);
  EXPECT_EQ(result.index(), GetParam().kind);
  EXPECT_TRUE(fs::is_empty(folder_));
}

const http::Outcome kAudio = Audio(Frame(kMpeg2Layer3Mono));
const http::Outcome kReport = Audio(R"({"err_no":502,"err_msg":"bad token"})", "application/json");
const http::Outcome kRefused = http::Failure{http::FailureKind::Network, 0, "refused"};

INSTANTIATE_TEST_SUITE_P(Replies, SpeechSynthesisWithoutAudio,
                         testing::Values(NoAudioCase{"serviceError", kReport, 1},
                                         NoAudioCase{"textReport", Audio("busy", "text/plain; charset=utf-8"), 1},
                                         NoAudioCase{"refused", kRefused, 2},
                                         NoAudioCase{"status404", http::Failure{http::FailureKind::Status, 404, ""},
                                                     2}),
                         [](const testing::TestParamInfo<NoAudioCase>& info) { return std::string(info.param.name); });

TEST_F(SpeechSynthesisRun, TheServiceErrorIsReadFromTheReport) {
  const SynthesisResult result = Run(u"x", kReport, folder_);
  EXPECT_EQ(std::get<ServiceError>(result), (ServiceError{u"502", u"bad token"}));
}

// The new name is taken even so, for the window to make it the current audio.
TEST_F(SpeechSynthesisRun, AFileThatCannotBeWrittenIsAWriteFailureUnderTheNewName) {
  const fs::path missing = folder_ / "missing" / "";
  const SynthesisResult result = Run(u"x", kAudio, missing);
  ASSERT_TRUE(std::holds_alternative<WriteFailure>(result));
  const auto& failure = std::get<WriteFailure>(result);
  EXPECT_EQ(failure.path.parent_path(), missing.parent_path());
  EXPECT_TRUE(IsTempAudioName(failure.path.filename().u16string()));
  EXPECT_EQ(failure.error, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace quillora
