#include "synthesis/TextPieces.h"

#include <algorithm>

#include "platform/codepage/Utf.h"
#include "synthesis/PercentEncoding.h"

namespace quillora {

namespace {

bool IsSentenceEnd(std::u16string_view character) {
  return character.size() == 1 && std::u16string_view(u"。！？；….!?;").find(character[0]) != std::u16string_view::npos;
}

bool IsClauseMark(std::u16string_view character) {
  return character.size() == 1 && std::u16string_view(u"，、：,:").find(character[0]) != std::u16string_view::npos;
}

// One character's encoding is short enough for the strings' own buffers:
// nothing is allocated per character.
std::size_t EncodedLength(std::u16string_view character) { return PercentEncodeText(character).size(); }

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
  std::size_t first = 0;  // where the piece in hand starts
  while (first < text.size()) {
    // The longest run that fits, and the last place of each kind to cut after.
    std::size_t end = first, used = 0;
    std::size_t afterSentence = 0, afterClause = 0, afterSpace = 0;
    while (end < text.size()) {
      const std::u16string_view character = text.substr(end, CharacterUnits(text, end));
      used += EncodedLength(character);
      if (used > room) break;
      end += character.size();
      if (IsSentenceEnd(character)) {
        afterSentence = end;
      } else if (IsClauseMark(character)) {
        afterClause = end;
      } else if (character == u" ") {
        afterSpace = end;
      }
    }
    std::size_t cut = end;
    if (end < text.size()) {
      for (const std::size_t candidate : {afterSentence, afterClause, afterSpace}) {
        if (candidate > first) {
          cut = candidate;
          break;
        }
      }
    }
    pieces.push_back(text.substr(first, cut - first));
    first = cut;
  }
  return pieces;
}

}  // namespace quillora
