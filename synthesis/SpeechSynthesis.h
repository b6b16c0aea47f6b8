// The synthesis of a text that fits one request: the request, its reply
// checked, and the audio in a new temporary audio file; and what a synthesis
// may come to.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

#include "platform/http/Sender.h"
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
};

// The audio is on disk under a new temporary audio name.
struct AudioWritten {
  std::filesystem::path path;
};

// A request failed or its status was not 2xx.
struct NetworkFailure {
  http::Failure failure;
};

// The audio file could not be created or written; its name is taken all the same.
struct WriteFailure {
  std::filesystem::path path;
  std::error_code error;
};

using SynthesisResult = std::variant<AudioWritten, ServiceError, NetworkFailure, WriteFailure>;

// The reply to one synthesis request: audio, or the service's error report, or
// a failure of the request.
using SpeechReply = std::variant<http::Reply, ServiceError, NetworkFailure>;

// Sends the request once; the audio comes back as it came, unexamined.
SpeechReply FetchSpeech(std::string_view request, const http::Route& route, const http::Sender& send);

// Sends the one request of a text that fits one and writes its reply, as it
// came and unexamined unless it is the service's error report, to a new
// temporary audio file in the program folder. On a service error or a network
// failure nothing is written and no name is taken.
SynthesisResult SynthesizeSpeech(std::string_view request, const SynthesisContext& context);

}  // namespace quillora
