// The encoding of the text to speak in the synthesis request.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

// The text's UTF-8 bytes (an unpaired surrogate counts as U+FFFD): ASCII
// letters, digits and ! $ ' ( ) * - . @ _ stay, a space becomes "+", every
// other byte becomes "%" and two upper-case hex digits. "+" and "%" are
// encoded twice ("%252B", "%2525"): the service decodes the value a second
// time, which would read a "+" as a space and a "%" as the start of an escape.
std::string PercentEncodeText(std::u16string_view text);

}  // namespace quillora
