// Telling the service's error report from audio in a successful synthesis
// reply, and how much of each is read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http/Sender.h"

namespace quillora {

// An audio reply is at most this long (some nine hours of speech), so that a
// hostile or broken server cannot make the program hold more.
inline constexpr std::size_t kAudioReplyLimit = 64u << 20;

// Of an error report no more is read than this (a real one is a few hundred
// bytes), and of each of its values no more is shown than this many
// characters, so that no report can hold up the window.
inline constexpr std::size_t kServiceErrorReadLimit = 64u << 10;
inline constexpr std::size_t kServiceErrorValueLimit = 200;

// What the service's error report says, e.g.
// {"err_no":502,"err_msg":"access token invalid or no longer valid",...}.
struct ServiceError {
  // Each at most kServiceErrorValueLimit characters, a longer one cut there.
  // A string's text unescaped, any other value as written; empty when missing.
  std::u16string errNo;
  std::u16string errMsg;

  bool operator==(const ServiceError&) const = default;
};

// A 2xx reply whose Content-Type is application/json or text/* (compared
// without regard to case, parameters ignored) is the service's error report,
// never audio: its body is read as UTF-8 and parsed as JSON, and err_no and
// err_msg are the first members of those names of its top-level object;
// either is empty when the body does not have it, e.g. when it is not JSON.
// A body that ends or stops being well formed inside the value (a report cut
// at its limit) gives what the parser took of it. Any other reply, or one
// without a Content-Type (empty text), is audio: no value.
std::optional<ServiceError> FindServiceError(std::string_view contentType, std::string_view body);

// How much of a synthesis reply of this type is read: an error report is cut
// at kServiceErrorReadLimit, audio beyond kAudioReplyLimit fails the request.
http::BodyLimit SynthesisReplyLimit(std::string_view contentType);

}  // namespace quillora
