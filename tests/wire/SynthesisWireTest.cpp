// Each file of cases/synthesis is one synthesis request: the token, the text
// and the four voice choices, the exact bytes the speech service must receive,
// the reply it plays, and what the program makes of that reply: audio, whose
// bytes are the body, or the service's error report.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/codepage/Utf.h"
#include "synthesis/SynthesisReply.h"
#include "synthesis/SynthesisRequest.h"
#include "tests/wire/BuiltRequestRun.h"
#include "tests/wire/WireCase.h"

namespace quillora {
namespace {

using ::testing::Key;
using ::testing::UnorderedElementsAre;

class SynthesisWireCase : public ::testing::TestWithParam<std::filesystem::path> {};

TEST_P(SynthesisWireCase, SendsTheRequestAndTellsAudioFromAnErrorReport) {
  const wire::WireCase wireCase = wire::LoadWireCase(GetParam());
  const auto& inputs = wireCase.inputs;
  ASSERT_THAT(inputs, UnorderedElementsAre(Key("host"), Key("token"), Key("text"), Key("vol"), Key("per"),
                                           Key("spd"), Key("pit")));
  ASSERT_TRUE(wireCase.result) << "a synthesis case states its result";
  const wire::ExpectedOutcome& expected = *wireCase.result;

  const VoiceChoices choices{FromUtf8(inputs.at("vol")), FromUtf8(inputs.at("per")), FromUtf8(inputs.at("spd")),
                             FromUtf8(inputs.at("pit"))};
  const std::string request =
      BuildSynthesisRequest(inputs.at("host"), FromUtf8(inputs.at("token")), FromUtf8(inputs.at("text")), choices);
  const std::optional<http::Reply> reply = wire::RunBuiltRequest(wireCase, request);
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

}  // namespace
}  // namespace quillora
