// The exact bytes of the synthesis request: one HTTP/1.1 GET of /text2audio.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http/Sender.h"

namespace quillora {

// The selected items of the four choice boxes, inserted as they read.
struct VoiceChoices {
  std::u16string vol, per, spd, pit;
};

// Removes every CR and LF from the text (the lines run together), encodes it
// with PercentEncodeText and returns the request line, the Host, Accept and
// User-Agent headers and the empty line. host is the host name without port.
// The token goes in exactly as given, neither trimmed nor encoded. The
// request is 7-bit ASCII: each character beyond it in the token or the
// choices (a surrogate pair is one character) goes out as one "?", as a
// conversion to an ASCII code page writes it, and so does each character that
// cannot stand in a request target (a control, CR and LF included, the space,
// DEL), so a token can never end the request line or add a header.
std::string BuildSynthesisRequest(std::string_view host, std::u16string_view token, std::u16string_view text,
                                  const VoiceChoices& choices);

// The service takes a GET whose whole address ("https://", the host, the
// request target) is at most kAddressLimit characters. Our requests' targets
// keep to what the production address "https://tsn.baidu.com" leaves, so that
// a test build against a shorter host sends what the production one would.
inline constexpr std::size_t kAddressLimit = 1000;
inline constexpr std::size_t kTargetLimit = 979;

// The requests that speak the text: one request as BuildSynthesisRequest
// writes it when it fits both limits, otherwise one of the same form for each
// piece that CutIntoPieces cuts the text into.
std::vector<std::string> BuildSynthesisRequests(const http::Endpoint& endpoint, std::u16string_view token,
                                                std::u16string_view text, const VoiceChoices& choices);

// The text each of those requests speaks, as it goes out: line breaks removed.
std::vector<std::u16string> SynthesisPieceTexts(const http::Endpoint& endpoint, std::u16string_view token,
                                                std::u16string_view text, const VoiceChoices& choices);

// How many requests BuildSynthesisRequests makes, without making them.
std::size_t CountSynthesisRequests(const http::Endpoint& endpoint, std::u16string_view token, std::u16string_view text,
                                   const VoiceChoices& choices);

}  // namespace quillora
