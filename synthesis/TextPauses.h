// Where a text pauses as it is read aloud: the marks that end a sentence or a
// clause. Pieces are cut there, and subtitles break there.
#pragma once

#include <cstddef>
#include <string_view>

namespace quillora {

enum class Pause { kNone, kClause, kSentence };

constexpr bool IsLineBreak(char16_t unit) { return unit == u'\r' || unit == u'\n'; }

// What speaks nothing and shows nothing: a space or a line break.
constexpr bool IsBlank(char16_t unit) { return unit == u' ' || IsLineBreak(unit); }

// Where the blanks from `at` end.
std::size_t SkipBlanks(std::u16string_view text, std::size_t at);

// A closing quote or bracket, which goes with the mark before it.
bool IsClosing(char16_t unit);

// The pause the unit at `at` marks: a sentence end (。！？；… ! ? ;, and a "."
// followed by a space, a line break, a closing quote or bracket or the text's
// end) or a clause mark (，、：, :). In 18.4, 1,000 and 10:30 the mark is part
// of the number; a "." in 3.x, e.g or the first dots of "..." ends nothing.
Pause PauseAt(std::u16string_view text, std::size_t at);

}  // namespace quillora
