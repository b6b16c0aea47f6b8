/*
 * Classifies one UTF-16 unit by its immediate neighbours, with no state, so the cutter and
 * subtitles can ask about any position.
 */
#include "synthesis/TextPauses.h"

namespace quillora {

namespace {

bool IsOneOf(std::u16string_view units, char16_t unit) { return units.find(unit) != std::u16string_view::npos; }

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

}  // namespace

std::size_t SkipBlanks(std::u16string_view text, std::size_t at) {
  while (at < text.size() && IsBlank(text[at])) ++at;
  return at;
}

bool IsClosing(char16_t unit) { return IsOneOf(u"\"')]}”’）】」』》〉〕〗］｝", unit); }

Pause PauseAt(std::u16string_view text, std::size_t at) {
  // at must be below text.size(); each neighbour is read only after checking that it exists.
  const char16_t unit = text[at];
  const bool last = at + 1 == text.size();
  const bool inNumber = at > 0 && !last && IsDigit(text[at - 1]) && IsDigit(text[at + 1]);
  // A dot never consults inNumber: in 18.4 or the first dots of "..." the next unit is a digit or
  // a dot, so it gives kNone.
  if (unit == u'.') {
    const bool ends = last || IsBlank(text[at + 1]) || IsClosing(text[at + 1]);
    return ends ? Pause::kSentence : Pause::kNone;
  }
  if (inNumber && (unit == u',' || unit == u':')) return Pause::kNone;
  if (IsOneOf(u"。！？；…!?;", unit)) return Pause::kSentence;
  if (IsOneOf(u"，、：,:", unit)) return Pause::kClause;
  return Pause::kNone;
}

}  // namespace quillora
