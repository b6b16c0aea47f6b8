#include "synthesis/SpeechSynthesis.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/files/FileIo.h"
#include "synthesis/Mp3Join.h"
#include "synthesis/RandomName.h"
#include "synthesis/TempAudio.h"

namespace quillora {

SynthesisResult SynthesizeSpeech(const SpeechOrder& order, const SynthesisContext& context) {
  const std::vector<std::string> requests =
      BuildSynthesisRequests(context.route.endpoint, order.token, order.text, order.choices);
  // The one reply as it came, or the joined stream: the header frame's slot,
  // then each reply's part, the slot filled once all are in.
  std::string audio;
  Mp3Join join;
  std::size_t received = 0;
  for (std::size_t piece = 0; piece < requests.size(); ++piece) {
    if (!context.beforePiece(piece, requests.size())) return SynthesisStopped{};
    // The audio of all the pieces together keeps to the one limit.
    const auto limit = [room = kAudioReplyLimit - received](std::string_view contentType) {
      http::BodyLimit limit = SynthesisReplyLimit(contentType);
      if (!limit.cut) limit.bytes = std::min(limit.bytes, room);
      return limit;
    };
    http::Outcome outcome = context.send(context.route, limit, requests[piece]);
    auto* reply = std::get_if<http::Reply>(&outcome);
    if (reply == nullptr) return NetworkFailure{std::get<http::Failure>(std::move(outcome))};
    if (auto error = FindServiceError(reply->contentType, reply->body)) return *std::move(error);
    received += reply->body.size();
    if (requests.size() == 1) {
      audio = std::move(reply->body);
      break;
    }
    JoinStep step = join.Append(reply->body);
    if (const auto* fault = std::get_if<JoinFault>(&step)) return UnusableAudio{piece, *fault};
    if (piece == 0) audio.assign(join.HeaderSlotLength(), '\0');
    audio += std::get<JoinedPiece>(step).audio;
  }
  if (requests.size() > 1) audio.replace(0, join.HeaderSlotLength(), join.HeaderFrame());

  const std::filesystem::path path = TempAudioPath(context.programFolder, MakeRandomName());
  try {
    WritePrivateFile(path, audio);
  } catch (const std::system_error& error) {
    return WriteFailure{path, error.code()};
  }
  return AudioWritten{path};
}

}  // namespace quillora
