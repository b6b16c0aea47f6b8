// Text like the program is given: lines of Chinese and ASCII mixed, CR LF
// breaks, the same every run.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "synthesis/SynthesisRequest.h"

namespace quillora::bench {

// Exactly `units` UTF-16 units; never ends inside a CR LF pair.
std::u16string MixedText(std::size_t units);

// The longest of those texts, up to 1000 units, that goes out to the endpoint
// in one synthesis request with that token and those choices.
std::u16string MixedTextOfOneRequest(const http::Endpoint& endpoint, std::u16string_view token,
                                     const VoiceChoices& choices);

}  // namespace quillora::bench
