// One synthesis from the requests to the audio file on disk: the text sent in
// as many requests as the service's address limit asks for, each reply
// checked, and the audio joined into a new temporary audio file.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <variant>

#include "platform/http/Sender.h"
#include "synthesis/Mp3Join.h"
#include "synthesis/SynthesisReply.h"
#include "synthesis/SynthesisRequest.h"

namespace quillora {

struct SpeechOrder {
  std::u16string token;  // as the token box holds it
  std::u16string text;   // the text box's content, line breaks included
  VoiceChoices choices;
};

struct SynthesisContext {
  http::Route route;
  http::Sender send;
  std::filesystem::path programFolder;
  // Called before each request with its piece's index (from 0) and the number
  // of pieces; the window shows the progress and, between pieces, handles its
  // pending messages. False ends the synthesis before that request.
  std::function<bool(std::size_t piece, std::size_t pieces)> beforePiece;
};

// The audio is on disk under a new temporary audio name.
struct AudioWritten {
  std::filesystem::path path;
};

// A request failed or its status was not 2xx, or the replies together went
// past kAudioReplyLimit.
struct NetworkFailure {
  http::Failure failure;
};

// The audio file could not be created or written; its name is taken all the same.
struct WriteFailure {
  std::filesystem::path path;
  std::error_code error;
};

// Ended between two pieces at the window's word: nothing was written.
struct SynthesisStopped {};

// A piece's audio, of a text of several, could not join the pieces before it
// (a fault of the service's): nothing was written.
struct UnusableAudio {
  std::size_t piece;  // from 0
  JoinFault fault;

  bool operator==(const UnusableAudio&) const = default;
};

using SynthesisResult =
    std::variant<AudioWritten, ServiceError, NetworkFailure, WriteFailure, SynthesisStopped, UnusableAudio>;

// Sends the order's requests one at a time and writes their audio, joined, to
// a new temporary audio file in the program folder: a single reply as it came,
// unexamined, several as one MP3 stream (Mp3Join). The first service error,
// network failure or unusable piece ends it; then nothing is written and no
// name is taken, and the replies received so far are released.
SynthesisResult SynthesizeSpeech(const SpeechOrder& order, const SynthesisContext& context);

}  // namespace quillora
