#include "synthesis/SpeechSynthesis.h"

#include "platform/clock/Clock.h"
#include "platform/files/FileIo.h"
#include "synthesis/MessagePump.h"
#include "synthesis/RandomName.h"
#include "synthesis/TempAudio.h"

namespace quillora {

SynthesisResult SynthesizeSpeech(const SpeechOrder& order, const SynthesisContext& context) {
  const std::string request =
      BuildSynthesisRequest(context.route.endpoint.host, order.token, order.text, order.choices);
  http::Outcome outcome = context.send(context.route, SynthesisReplyLimit, request);
  auto* reply = std::get_if<http::Reply>(&outcome);
  if (reply == nullptr) return NetworkFailure{std::get<http::Failure>(std::move(outcome))};
  if (auto error = FindServiceError(reply->contentType, reply->body)) return *std::move(error);

  const std::u16string name = MakeRandomName();
  context.audioNamed(name);
  const std::filesystem::path path = TempAudioPath(context.programFolder, name);
  try {
    WritePrivateFile(path, reply->body);
  } catch (const std::system_error& error) {
    return WriteFailure{path, error.code()};
  }
  // The reply is released before the wait, as nothing needs it any more.
  outcome = {};
  PumpMessagesFor(500, TickCount32, context.pumpMessages);
  return AudioWritten{path};
}

}  // namespace quillora
