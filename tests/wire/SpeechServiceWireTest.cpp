// Synthesis against a loopback service that reads requests as the speech
// service documents it today: the address limit, tex decoded twice.
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "platform/http/HttpClient.h"
#include "synthesis/LongSynthesis.h"
#include "synthesis/SpeechSynthesis.h"
#include "tests/support/files/ScratchFolder.h"
#include "tests/support/sound/Mp3Frames.h"
#include "tests/support/wire/SpeechServiceReading.h"
#include "tests/support/wire/FakeService.h"

namespace quillora {
namespace {

// One whole frame: the pieces of a long text join.
const std::string kFrame = Frame(kMpeg2Layer3Mono);
const std::string kAudioReply = "HTTP/1.1 200 OK\r\nContent-Type: audio/mp3\r\nContent-Length: 72\r\n\r\n" + kFrame;

class SpeechServiceWire : public ScratchFolderTest {
 protected:
  // Whether the audio was written, in one request or in several as the window
  // sends them, or with several in flight.
  bool Synthesize(const std::u16string& text, std::size_t jobs = 1) {
    const http::Route route{service_.Address(), service_.Trust(), {}};
    std::vector<std::string> requests =
        BuildSynthesisRequests(route.endpoint, u"24.token", text, {u"5", u"0", u"5", u"5"});
    if (requests.size() == 1) {
      return std::holds_alternative<AudioWritten>(SynthesizeSpeech(requests.front(), {route, &http::Send, folder_}));
    }
    std::promise<LongSynthesisEnd> ended;
    LongSynthesisSettings settings{route, &http::Send, folder_ / "joined.mp3",
                                   [](std::function<void()> call) { call(); }};
    settings.jobs = jobs;
    const LongSynthesis synthesis(std::move(requests), std::move(settings),
                                  {[](const PieceStarting&) {}, [](PieceCame) {},
                                   [&ended](const LongSynthesisEnd& end) { ended.set_value(end); }});
    return std::holds_alternative<AllPiecesCame>(ended.get_future().get().outcome);
  }

  std::u16string ReadTogether() const {
    std::u16string read;
    for (const std::u16string& text : service_.ReadTexts()) read += text;
    return read;
  }

  wire::FakeService service_{wire::ServiceSettings{.speechServiceLimits = true, .concurrentConnections = true},
                             wire::ReplyScript{kAudioReply}};
};

// "+" read as a space and "%E4" as a byte are what a single encoding gets.
TEST_F(SpeechServiceWire, TheServiceReadsPlusAndPercentAsTyped) {
  ASSERT_TRUE(Synthesize(u"1+1=2, 100% 是 %E4 吗?"));
  EXPECT_EQ(service_.ReadTexts(), (std::vector<std::u16string>{u"1+1=2, 100% 是 %E4 吗?"}));
}

// A paste as long as the box takes in one go: several requests, each accepted,
// read together as the text without its line breaks.
TEST_F(SpeechServiceWire, AThousandCharacterPasteIsReadWhole) {
  std::u16string text;
  while (text.size() < 1000) text += u"语音合成服务，今天 2018 年 7 月 14 日更新了文档。Split at punctuation!\r\n";
  text.resize(1000);
  ASSERT_TRUE(Synthesize(text));
  EXPECT_GT(service_.Requests().size(), 1u);
  std::erase(text, u'\r');
  std::erase(text, u'\n');
  EXPECT_EQ(ReadTogether(), text);
}

// Several requests in flight, each on a connection of its own: every piece
// is accepted and its frame joined.
TEST_F(SpeechServiceWire, SeveralRequestsInFlightAreEachAcceptedAndJoined) {
  std::u16string text;
  while (text.size() < 3000) text += u"语音合成服务，今天 2018 年 7 月 14 日更新了文档。Split at punctuation!\r\n";
  text.resize(3000);
  ASSERT_TRUE(Synthesize(text, 3));
  const std::size_t requests = service_.Requests().size();
  EXPECT_GT(requests, 3u);
  std::string frames;
  for (std::size_t piece = 0; piece < requests; ++piece) frames += kFrame;
  const std::string joined = ReadWholeFile(folder_ / "joined.mp3");
  ASSERT_GE(joined.size(), frames.size());
  EXPECT_EQ(joined.substr(joined.size() - frames.size()), frames);
}

// The fake holds to the documented limit: the one request of old is refused.
TEST_F(SpeechServiceWire, OneRequestBeyondTheLimitIsRefused) {
  const std::string request =
      BuildSynthesisRequest(service_.Address().host, u"24.token", std::u16string(970, u'中'), {u"5", u"0", u"5", u"5"});
  const http::Outcome outcome = http::Send({service_.Address(), service_.Trust(), {}}, SynthesisReplyLimit, request);
  ASSERT_TRUE(std::holds_alternative<http::Reply>(outcome));
  const auto& reply = std::get<http::Reply>(outcome);
  EXPECT_EQ(FindServiceError(reply.contentType, reply.body), (ServiceError{u"513", u"Invalid text length"}));
}

}  // namespace
}  // namespace quillora
