// Where a text too long for one synthesis request is cut.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillora {

// The text cut into pieces for consecutive requests. Line breaks take no room
// (the request drops them); the rest of a piece takes at most `room`
// characters once encoded (PercentEncodeText). Each piece ends as late as fits
// where a listener expects a pause: after the last sentence end (。！？；… ! ?
// ;, and a "." followed by a space, a line break, a closing quote or bracket
// or the text's end), else after the last clause mark (，、：, :), else after
// the last space, else between two characters, never inside a surrogate pair.
// An ASCII . , or : between two digits belongs to a number and is no pause. A
// mark keeps the closing quotes and brackets right after it. Each piece is a
// view of the text, in order, and begins with a character other than a space
// or line break: the spaces and line breaks at a cut go with the piece before
// as far as they fit, and those that do not fit, like those at the text's
// start, are in no piece. A text that fits is one piece, and so is a text with
// a character that does not fit alone: nothing can be cut then. A text of
// spaces and line breaks alone is one piece, as much of its start as fits.
std::vector<std::u16string_view> CutIntoPieces(std::u16string_view text, std::size_t room);

}  // namespace quillora
