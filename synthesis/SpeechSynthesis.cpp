#include "synthesis/SpeechSynthesis.h"

#include "platform/files/FileIo.h"
#include "synthesis/RandomName.h"
#include "synthesis/TempAudio.h"

namespace quillora {

SpeechReply FetchSpeech(std::string_view request, const http::Route& route, const http::Sender& send) {
  http::Outcome outcome = send(route, SynthesisReplyLimit, request);
  auto* reply = std::get_if<http::Reply>(&outcome);
  if (reply == nullptr) return NetworkFailure{std::get<http::Failure>(std::move(outcome))};
  if (auto error = FindServiceError(reply->contentType, reply->body)) return *std::move(error);
  return *std::move(reply);
}

SynthesisResult SynthesizeSpeech(std::string_view request, const SynthesisContext& context) {
  SpeechReply fetched = FetchSpeech(request, context.route, context.send);
  if (auto* error = std::get_if<ServiceError>(&fetched)) return *std::move(error);
  if (auto* failure = std::get_if<NetworkFailure>(&fetched)) return *std::move(failure);
  const auto* reply = std::get_if<http::Reply>(&fetched);

  const std::filesystem::path path = TempAudioPath(context.programFolder, MakeRandomName());
  try {
    WritePrivateFile(path, reply->body);
  } catch (const std::system_error& error) {
    return WriteFailure{path, error.code()};
  }
  return AudioWritten{path};
}

}  // namespace quillora
