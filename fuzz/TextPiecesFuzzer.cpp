// CutIntoPieces: the pieces are views of the text, in order, with only spaces
// and line breaks left between and around them; a piece left without a space
// that followed it is full; each piece fits the room (line breaks aside) unless
// the text is one piece; no piece of several begins with a space or a line
// break, nor with the low half of a surrogate pair cut from its high half; a
// number is cut at its . , or : only where the piece is full.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/codepage/Utf.h"
#include "synthesis/PercentEncoding.h"
#include "synthesis/TextPieces.h"

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\r' || unit == u'\n'; }

bool IsDigit(char16_t unit) { return unit >= u'0' && unit <= u'9'; }

std::size_t EncodedLength(std::u16string_view piece) {
  std::u16string spoken(piece);
  std::erase(spoken, u'\r');
  std::erase(spoken, u'\n');
  return quillora::PercentEncodeText(spoken).size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  if (size < 1) return 0;
  // The first byte is the room: small rooms reach the edge cases.
  const std::size_t room = data[0];
  const std::u16string text = Utf16Units(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::vector<std::u16string_view> pieces = CutIntoPieces(text, room);
  Require(!pieces.empty(), "at least one piece");
  const bool whole = pieces.size() == 1 && pieces.front().size() == text.size();
  std::size_t at = 0;  // where the text not yet in a piece starts
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::u16string_view piece = pieces[i];
    const std::size_t first = static_cast<std::size_t>(piece.data() - text.data());
    Require(piece.data() >= text.data() + at && first + piece.size() <= text.size(), "a view of the text, in order");
    for (std::size_t gap = at; gap < first; ++gap) Require(IsBlank(text[gap]), "only blanks left out");
    if (!whole) Require(EncodedLength(piece) <= room, "each piece fits");
    if (pieces.size() > 1) {
      Require(!piece.empty() && !IsBlank(piece.front()), "no piece begins with a blank");
      Require(!(first > 0 && IsHighSurrogate(text[first - 1]) && IsLowSurrogate(piece.front())),
              "no surrogate pair cut");
    }
    at = first + piece.size();
    const std::size_t next =
        i + 1 < pieces.size() ? static_cast<std::size_t>(pieces[i + 1].data() - text.data()) : text.size();
    const bool full = EncodedLength(piece) + 1 > room;
    for (std::size_t gap = at; gap < next; ++gap) {
      if (text[gap] == u' ') Require(full, "spaces left out only where they did not fit");
    }
    if (next == at && next < text.size() && at >= 2 && IsDigit(text[at]) && IsDigit(text[at - 2]) &&
        std::u16string_view(u".,:").find(text[at - 1]) != std::u16string_view::npos) {
      Require(full, "a number cut only where the piece is full");
    }
  }
  for (std::size_t gap = at; gap < text.size(); ++gap) Require(IsBlank(text[gap]), "only blanks left out at the end");
  return 0;
}
