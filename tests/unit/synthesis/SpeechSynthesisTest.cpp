#include "synthesis/SpeechSynthesis.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "synthesis/Mp3Join.h"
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

// Five sentences of 60 Chinese characters: five requests.
std::u16string FivePieceText() {
  std::u16string text;
  for (int sentence = 0; sentence < 5; ++sentence) text += std::u16string(59, u'中') + u"。";
  return text;
}

// A synthesis against scripted replies, one per request (the last one again
// when they run out), recording what the operation asked of the world and in
// which order.
class SpeechSynthesisRun : public ScratchFolderTest {
 protected:
  SynthesisResult Run(std::u16string text, std::vector<http::Outcome> replies, const fs::path& folder) {
    const SynthesisContext context{
        {kEndpoint, {}, {}},
        [this, replies](const http::Route& route, const http::BodyLimitFor& bodyLimit, std::string_view request) {
          // The limit of audio, and what an error report is held to.
          events_.push_back("send " + route.endpoint.host + " " + std::to_string(bodyLimit("audio/mp3").bytes));
          reportLimits_.push_back(bodyLimit("application/json"));
          sent_.emplace_back(request);
          return replies[std::min(sent_.size(), replies.size()) - 1];
        },
        folder,
        [this](std::size_t piece, std::size_t pieces) {
          events_.push_back("piece " + std::to_string(piece + 1) + "/" + std::to_string(pieces));
          return piece != stopBefore_;
        }};
    return SynthesizeSpeech({u"tok", std::move(text), kChoices}, context);
  }

  static constexpr const char* kTypes[] = {"audio/mp3", "application/json", "text/plain", ""};

  std::vector<std::string> events_;
  std::vector<std::string> sent_;
  std::vector<http::BodyLimit> reportLimits_;
  std::size_t stopBefore_ = SIZE_MAX;
};

TEST_F(SpeechSynthesisRun, OneRequestsAudioIsWrittenAsItCameUnderANewName) {
  const SynthesisResult result = Run(u"你好\r\nABC", {Audio("ID3 audio")}, folder_);
  ASSERT_TRUE(std::holds_alternative<AudioWritten>(result));
  const fs::path& path = std::get<AudioWritten>(result).path;
  EXPECT_EQ(path.parent_path(), folder_);
  EXPECT_TRUE(IsTempAudioName(path.filename().u16string()));
  EXPECT_EQ(ReadWholeFile(path), "ID3 audio");
  EXPECT_EQ(events_, (std::vector<std::string>{"piece 1/1", "send tsn.example.test " + std::to_string(kAudioReplyLimit)}));
  EXPECT_EQ(reportLimits_, (std::vector<http::BodyLimit>{SynthesisReplyLimit("application/json")}));
  EXPECT_EQ(sent_, (std::vector<std::string>{BuildSynthesisRequest("tsn.example.test", u"tok", u"你好\r\nABC", kChoices)}));
}

// Anything that is not the service's error report is audio, an empty body too.
TEST_F(SpeechSynthesisRun, AnEmptyBodyWithoutTypeIsAnEmptyAudioFile) {
  const SynthesisResult result = Run(u"x", {Audio("", "")}, folder_);
  ASSERT_TRUE(std::holds_alternative<AudioWritten>(result));
  EXPECT_EQ(ReadWholeFile(std::get<AudioWritten>(result).path), "");
}

// Each piece is asked for in turn, after the window's word, with what is left
// of the bound on all replies together; the audio is joined in order, its
// header frame ahead of the parts.
TEST_F(SpeechSynthesisRun, ALongTextIsSentInPiecesAndItsAudioJoinedInOrder) {
  const std::vector<http::Outcome> replies{
      Audio(Id3v2Tag(20) + Frame(kMpeg2Layer3Mono, 'a') + Id3v1Tag()), Audio(Frame(kMpeg2Layer3Mono32, 'b')),
      Audio(Frame(kMpeg2Layer3Mono, 'c', true) + ApeTag("title")), Audio(Frame(kMpeg2Layer3Mono, 'd')),
      Audio(Frame(kMpeg2Layer3Mono, 'e') + Frame(kMpeg2Layer3Mono, 'f'))};
  const SynthesisResult result = Run(FivePieceText(), replies, folder_);
  ASSERT_TRUE(std::holds_alternative<AudioWritten>(result));

  EXPECT_EQ(sent_, BuildSynthesisRequests(kEndpoint, u"tok", FivePieceText(), kChoices));
  ASSERT_EQ(sent_.size(), 5u);
  std::vector<std::string> expectedEvents;
  std::size_t received = 0;
  Mp3Join join;
  std::string parts;
  for (std::size_t piece = 0; piece < replies.size(); ++piece) {
    expectedEvents.push_back("piece " + std::to_string(piece + 1) + "/5");
    expectedEvents.push_back("send tsn.example.test " + std::to_string(kAudioReplyLimit - received));
    const std::string& body = std::get<http::Reply>(replies[piece]).body;
    received += body.size();
    parts += std::get<JoinedPiece>(join.Append(body)).audio;
  }
  EXPECT_EQ(events_, expectedEvents);
  EXPECT_EQ(parts, Frame(kMpeg2Layer3Mono, 'a') + Frame(kMpeg2Layer3Mono32, 'b') + Frame(kMpeg2Layer3Mono, 'c', true) +
                       Frame(kMpeg2Layer3Mono, 'd') + Frame(kMpeg2Layer3Mono, 'e') + Frame(kMpeg2Layer3Mono, 'f'));
  const std::string header = join.HeaderFrame();
  EXPECT_EQ(header.substr(13, 4), "Xing");
  EXPECT_EQ(ReadWholeFile(std::get<AudioWritten>(result).path), header + parts);
}

struct NoAudioCase {
  const char* name;
  std::vector<http::Outcome> replies;  // the last one answers every later request
  std::size_t kind;                    // the index of the result's alternative
  std::size_t requests;                // how many were sent
  std::optional<UnusableAudio> unusable = std::nullopt;
};

void PrintTo(const NoAudioCase& c, std::ostream* out) { *out << c.name; }

class SpeechSynthesisWithoutAudio : public SpeechSynthesisRun, public testing::WithParamInterface<NoAudioCase> {};

// Nothing is written, and no request follows the one that failed.
TEST_P(SpeechSynthesisWithoutAudio, WritesNothing) {
  const SynthesisResult result = Run(FivePieceText(), GetParam().replies, folder_);
  EXPECT_EQ(result.index(), GetParam().kind);
  EXPECT_EQ(sent_.size(), GetParam().requests);
  EXPECT_TRUE(fs::is_empty(folder_));
  if (GetParam().unusable) {
    EXPECT_EQ(std::get<UnusableAudio>(result), *GetParam().unusable);
  }
}

const http::Outcome kAudio = Audio(Frame(kMpeg2Layer3Mono));
const http::Outcome kReport = Audio(R"({"err_no":502,"err_msg":"bad token"})", "application/json");
const http::Outcome kRefused = http::Failure{http::FailureKind::Network, 0, "refused"};

INSTANTIATE_TEST_SUITE_P(
    Replies, SpeechSynthesisWithoutAudio,
    testing::Values(NoAudioCase{"serviceError", {kReport}, 1, 1},
                    NoAudioCase{"textReport", {Audio("busy", "text/plain; charset=utf-8")}, 1, 1},
                    NoAudioCase{"refused", {kRefused}, 2, 1},
                    NoAudioCase{"status404", {http::Failure{http::FailureKind::Status, 404, ""}}, 2, 1},
                    NoAudioCase{"serviceErrorInPieceThree", {kAudio, kAudio, kReport}, 1, 3},
                    NoAudioCase{"failureInPieceThree", {kAudio, kAudio, kRefused}, 2, 3},
                    NoAudioCase{"failureInTheLastPiece", {kAudio, kAudio, kAudio, kAudio, kRefused}, 2, 5},
                    // Audio that cannot join the pieces before it.
                    NoAudioCase{"noFrameInPieceOne", {Audio("ID3 audio"), kAudio}, 5, 1,
                                UnusableAudio{0, JoinFault::NoAudio}},
                    NoAudioCase{"emptyPieceThree", {kAudio, kAudio, Audio("", ""), kAudio}, 5, 3,
                                UnusableAudio{2, JoinFault::NoAudio}},
                    NoAudioCase{"otherSampleRateInPieceFour", {kAudio, kAudio, kAudio, Audio(Frame(kMpeg2Layer3Mono8))},
                                5, 4, UnusableAudio{3, JoinFault::FormDiffers}},
                    NoAudioCase{"stereoAt22kHzInTheLastPiece",
                                {kAudio, kAudio, kAudio, kAudio, Audio(Frame(kMpeg2Layer3Stereo))}, 5, 5,
                                UnusableAudio{4, JoinFault::FormDiffers}}),
    [](const testing::TestParamInfo<NoAudioCase>& info) { return std::string(info.param.name); });

TEST_F(SpeechSynthesisRun, TheServiceErrorIsReadFromTheReport) {
  const SynthesisResult result = Run(u"x", {kReport}, folder_);
  EXPECT_EQ(std::get<ServiceError>(result), (ServiceError{u"502", u"bad token"}));
}

TEST_F(SpeechSynthesisRun, TheWindowsWordEndsItBeforeTheNextPieceWithNothingWritten) {
  stopBefore_ = 2;
  const SynthesisResult result = Run(FivePieceText(), {kAudio}, folder_);
  EXPECT_TRUE(std::holds_alternative<SynthesisStopped>(result));
  EXPECT_EQ(sent_.size(), 2u);
  EXPECT_TRUE(fs::is_empty(folder_));
}

// The new name is taken even so, for the window to make it the current audio.
TEST_F(SpeechSynthesisRun, AFileThatCannotBeWrittenIsAWriteFailureUnderTheNewName) {
  const fs::path missing = folder_ / "missing" / "";
  const SynthesisResult result = Run(u"x", {kAudio}, missing);
  ASSERT_TRUE(std::holds_alternative<WriteFailure>(result));
  const auto& failure = std::get<WriteFailure>(result);
  EXPECT_EQ(failure.path.parent_path(), missing.parent_path());
  EXPECT_TRUE(IsTempAudioName(failure.path.filename().u16string()));
  EXPECT_EQ(failure.error, std::errc::no_such_file_or_directory);
}

}  // namespace
}  // namespace quillora
