// Taking the access token out of the OAuth endpoint's reply.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// How much of the reply the token is cut from, in UTF-16 code units.
inline constexpr std::size_t kTokenCutWindow = 255;

// No value when the reply does not hold "access_token" (case-sensitive).
// Otherwise the token cut from the kTokenCutWindow code units that begin with
// its first occurrence: drop up to the first ":", then up to the first double quote; the
// token is what precedes the next double quote, empty when there is none. So a
// token longer than the window allows comes out empty, never truncated.
std::optional<std::u16string> CutToken(std::u16string_view reply);

}  // namespace quillora
