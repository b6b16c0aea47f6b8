// Hiding the secrets of an OAuth reply before it is logged.
#pragma once

#include <string>
#include <string_view>

namespace quillora {

// The reply with the value of every member whose name ends in "token", "key"
// or "secret" turned into asterisks, one per UTF-16 code unit, so the result
// has the length of the reply; all else is kept as it is.
//
// Names are compared without regard to ASCII case ("Access_Token" is masked
// too): guessing wrong that way only hides a harmless value. A name is taken as
// it is written, escapes included.
//
// The reply need not be a JSON object: the text is scanned, whatever surrounds
// it, for a name followed by optional white space and ":"; a name is a quoted
// string (a backslash escapes the next unit, so \" does not end it) or a bare
// run of letters, digits, "_" and "-". Members of nested objects and arrays are
// found the same way. What is masked of a value:
//   - a quoted string: the units between its quotes (to the end of the text
//     when it is not closed);
//   - an object or array: everything between its brackets;
//   - anything else (a number, a bare word): up to the next ",", "}", "]" or
//     line break, without trailing blanks.
// Besides, every occurrence of `cutToken` (what the token cut took from this
// reply; empty: nothing) is starred wherever it stands, overlapping ones
// included, so a token the cut finds under a name these rules miss (a blank
// inside the quotes, single quotes) is never shown either.
// A text without such a name or token comes back unchanged.
std::u16string MaskReply(std::u16string_view reply, std::u16string_view cutToken);

}  // namespace quillora
