#include "synthesis/SpeechSynthesis.h"

#include "platform/files/FileIo.h"
#include "synthesis/RandomName.h"
#include "synthesis/TempAudio.h"

namespace quillora {

SynthesisResult SynthesizeSpeech(std::string_view request, const SynthesisContext& context) {
  http::Outcome outcome = context.send(context.route, SynthesisReplyLimit, request);
  auto* reply = std::get_if<http::Reply>(&outcome);
  if (reply == nullptr) return NetworkFailure{std::get<http::Failure>(std::move(outcome))};
  if (auto error = FindServiceError(reply->contentType, reply->body)) return *std::move(error);

  const std::filesystem::path path = TempAudioPath(context.programFolder, MakeRandomName());
  try {
    WritePrivateFile(path, reply->body);
  } catch (const std::system_error& error) {
    return WriteFailure{path, error.code()};
  }
  return AudioWritten{path};
}

}  // namespace quillora
