#include "synthesis/TextPieces.h"

#include <algorithm>

#include "platform/codepage/Utf.h"
#include "synthesis/PercentEncoding.h"
#include "synthesis/TextPauses.h"

namespace quillora {

namespace {

// One character's encoding is short enough for the strings' own buffers:
// nothing is allocated per character. The request drops line breaks.
std::size_t EncodedLength(std::u16string_view character) {
  return IsLineBreak(character[0]) ? 0 : PercentEncodeText(character).size();
}

// The longest run from `first` that fits, and the last place of each kind to
// cut after (0: none).
struct Reach {
  std::size_t end = 0;
  std::size_t afterSentence = 0, afterClause = 0, afterSpace = 0;
};

Reach ReachFrom(std::u16string_view text, std::size_t first, std::size_t room) {
  Reach reach{first};
  std::size_t used = 0;
  Pause open = Pause::kNone;      // a mark whose closing quotes and brackets are being passed
  std::size_t* spread = nullptr;  // the place to cut that the blanks after it move on
  while (reach.end < text.size()) {
    const std::u16string_view character = text.substr(reach.end, CharacterUnits(text, reach.end));
    const char16_t unit = character.size() == 1 ? character[0] : u'\0';
    // A mark is a place to cut once its closing marks are in: a cut between
    // them would hand the next piece a quote alone, or one to begin with.
    if (open != Pause::kNone && !IsClosing(unit)) {
      spread = open == Pause::kSentence ? &reach.afterSentence : &reach.afterClause;
      *spread = reach.end;
      open = Pause::kNone;
    }
    used += EncodedLength(character);
    if (used > room) break;
    reach.end += character.size();
    if (IsBlank(unit)) {
      if (unit == u' ') reach.afterSpace = reach.end;
      if (spread != nullptr) *spread = reach.end;
    } else if (open == Pause::kNone) {
      spread = nullptr;
      open = PauseAt(text, reach.end - character.size());
    }
  }
  return reach;
}

}  // namespace

std::vector<std::u16string_view> CutIntoPieces(std::u16string_view text, std::size_t room) {
  std::size_t total = 0, widest = 0;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t units = CharacterUnits(text, at);
    const std::size_t length = EncodedLength(text.substr(at, units));
    total += length;
    widest = std::max(widest, length);
    at += units;
  }
  if (total <= room || widest > room) return {text};

  std::vector<std::u16string_view> pieces;
  // Where the piece in hand starts. A text of blanks alone keeps its start:
  // the service answers it as it answers a short one.
  std::size_t first = SkipBlanks(text, 0);
  if (first == text.size()) first = 0;
  do {
    const Reach reach = ReachFrom(text, first, room);
    std::size_t cut = reach.end;
    if (reach.end < text.size()) {
      for (const std::size_t candidate : {reach.afterSentence, reach.afterClause, reach.afterSpace}) {
        if (candidate > first) {
          cut = candidate;
          break;
        }
      }
    }
    pieces.push_back(text.substr(first, cut - first));
    first = SkipBlanks(text, cut);
  } while (first < text.size());
  return pieces;
}

}  // namespace quillora
