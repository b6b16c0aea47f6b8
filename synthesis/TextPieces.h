// Where a text too long for one synthesis request is cut.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillora {

// The text cut into consecutive pieces whose encoded form (PercentEncodeText)
// takes at most `room` characters each. Each piece ends as late as fits where
// a listener expects a pause: after the last sentence end (。！？；… . ! ? ;),
// else after the last clause mark (，、：, :), else after the last space, else
// between two characters, never inside a surrogate pair. The pieces joined
// are the text. A text that fits is one piece, and so is a text with a
// character that does not fit alone: nothing can be cut then.
std::vector<std::u16string_view> CutIntoPieces(std::u16string_view text, std::size_t room);

}  // namespace quillora
