// One synthesis from the request to the audio file on disk: the request sent,
// the reply checked, a new temporary audio file written and the window's
// messages pumped for half a second before it is played.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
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
  // Called with the new audio's name before its file is written: from then on
  // it is the current audio, even when the write fails.
  std::function<void(const std::u16string& name)> audioNamed;
  // One pass over the window's pending messages, for the wait before playing.
  std::function<void()> pumpMessages;
};

// The audio is on disk, and the wait before playing it is over. Handlers that
// ran during the wait may have deleted it.
struct AudioWritten {
  std::filesystem::path path;
};

// The request failed or its status was not 2xx.
struct NetworkFailure {
  http::Failure failure;
};

// The audio file could not be created or written.
struct WriteFailure {
  std::filesystem::path path;
  std::error_code error;
};

using SynthesisResult = std::variant<AudioWritten, ServiceError, NetworkFailure, WriteFailure>;

// Sends the order, and for an audio reply writes it to a new temporary audio
// file in the program folder and waits 500 ms with the window's messages
// pumped. A service error or a network failure writes nothing and names no
// audio.
SynthesisResult SynthesizeSpeech(const SpeechOrder& order, const SynthesisContext& context);

}  // namespace quillora
