// Each file of cases/synthesis is one synthesis request: the token, the text
// and the four voice choices, the exact bytes the speech service must receive,
// the reply it plays, and what the program makes of that reply: audio, whose
// bytes are the body, or the service's error report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/codepage/Utf.h"
#include "platform/http/HttpClient.h"
#include "synthesis/SpeechSynthesis.h"
#include "synthesis/SynthesisReply.h"
#include "synthesis/SynthesisRequest.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/memory/AllocationMeter.h"
#include "tests/support/wire/BuiltRequestRun.h"
#include "tests/support/wire/FakeService.h"
#include "tests/support/wire/WireCase.h"

namespace quillora {
namespace {

using ::testing::Key;
using ::testing::UnorderedElementsAre;

class SynthesisWireCase : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(SynthesisWireCase, SendsTheRequestAndTellsAudioFromAnErrorReport) {
  const wire::WireCase wireCase = wire::LoadWireCase(GetParam());
  const auto& inputs = wireCase.inputs;
  ASSERT_THAT(inputs, UnorderedElementsAre(Key("host"), Key("token"), Key("text"), Key("vol"), Key("per"), Key("spd"),
                                           Key("pit")));
  ASSERT_TRUE(wireCase.result) << "a synthesis case states its result";
  const wire::ExpectedOutcome& expected = *wireCase.result;

  const VoiceChoices choices{FromUtf8(inputs.at("vol")), FromUtf8(inputs.at("per")), FromUtf8(inputs.at("spd")),
                             FromUtf8(inputs.at("pit"))};
  const std::string request =
      BuildSynthesisRequest(inputs.at("host"), FromUtf8(inputs.at("token")), FromUtf8(inputs.at("text")), choices);
  const std::optional<http::Reply> reply = wire::RunBuiltRequest(wireCase, request, SynthesisReplyLimit);
  if (!reply || expected.failure) return;

  ASSERT_TRUE(expected.audio || expected.serviceError) << "a reply case states audio or the service's error";
  const std::optional<ServiceError> error = FindServiceError(reply->contentType, reply->body);
  if (expected.audio) {
    EXPECT_FALSE(error) << "taken as the service's error " << ToUtf8(error->errNo) << " " << ToUtf8(error->errMsg);
  } else {
    ASSERT_TRUE(error) << "taken as audio";
    EXPECT_EQ(ToUtf8(error->errNo), expected.serviceError->errNo);
    EXPECT_EQ(ToUtf8(error->errMsg), expected.serviceError->errMsg);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SynthesisWireCase,
                         ::testing::ValuesIn(wire::WireCaseFiles(std::filesystem::path(QUILLORA_WIRE_CASES) /
                                                                 "synthesis")),
                         wire::WireCaseTestName);

// A whole synthesis against the loopback service with the program's own
// client: how long it takes and the most memory it holds at once.
class MeasuredSynthesis : public ScratchFolderTest {
 protected:
  struct Measured {
    SynthesisResult result;
    std::size_t peakAllocation = 0;
    std::chrono::steady_clock::duration took{};
  };

  Measured Synthesize(const std::string& contentType, const std::string& body) {
    wire::FakeService service({}, {"HTTP/1.1 200 OK\r\nContent-Type: " + contentType +
                                   "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body});
    const SynthesisContext context{{service.Address(), service.Trust(), {}}, &http::Send, folder_};
    const AllocationMeter meter;
    const auto start = std::chrono::steady_clock::now();
    SynthesisResult result =
        SynthesizeSpeech(BuildSynthesisRequest("localhost", u"tok", u"text", {u"5", u"0", u"5", u"5"}), context);
    const auto took = std::chrono::steady_clock::now() - start;
    const std::size_t peak = meter.PeakGrowth();
    service.Stop();
    return {std::move(result), peak, took};
  }
};

// An error report as long as the longest audio taken, whose err_msg never
// closes: it is read no further than a report can need, told within 2 s and
// with no more memory than audio of its size, and what could be read of it is
// the service's error, its message cut for the box.
TEST_F(MeasuredSynthesis, AnEndlessErrorReportIsReadOnlyAsFarAsAReportNeeds) {
  const std::string start = R"({"err_no":502,"err_msg":")";
  const std::string report = start + std::string(kAudioReplyLimit - start.size(), 'x');
  const Measured audio = Synthesize("audio/mp3", std::string(kAudioReplyLimit, 'a'));
  ASSERT_TRUE(std::holds_alternative<AudioWritten>(audio.result));

  const Measured error = Synthesize("application/json", report);
  ASSERT_TRUE(std::holds_alternative<ServiceError>(error.result)) << "result " << error.result.index();
  EXPECT_LT(error.took, std::chrono::seconds(2));
  EXPECT_LE(error.peakAllocation, audio.peakAllocation);
  const ServiceError& shown = std::get<ServiceError>(error.result);
  EXPECT_EQ(ToUtf8(shown.errNo), "502");
  ASSERT_EQ(shown.errMsg.size(), 200u);
  EXPECT_EQ(shown.errMsg, std::u16string(200, u'x'));
}

}  // namespace
}  // namespace quillora
