// CutIntoPieces: the pieces joined are the text; each piece's encoding fits
// the room unless the text is one piece; no piece is empty, and none begins
// with the low half of a surrogate pair cut from its high half.
#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "platform/codepage/Utf.h"
#include "synthesis/PercentEncoding.h"
#include "synthesis/TextPieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  if (size < 1) return 0;
  // The first byte is the room: small rooms reach the edge cases.
  const std::size_t room = data[0];
  const std::u16string text = Utf16Units(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  const std::vector<std::u16string_view> pieces = CutIntoPieces(text, room);
  Require(!pieces.empty(), "at least one piece");
  std::u16string joined;
  for (const std::u16string_view piece : pieces) {
    if (pieces.size() > 1) {
      Require(!piece.empty(), "no empty piece");
      Require(PercentEncodeText(piece).size() <= room, "each piece fits");
      const bool cutPair = !joined.empty() && IsHighSurrogate(joined.back()) && IsLowSurrogate(piece.front());
      Require(!cutPair, "no surrogate pair cut");
    }
    joined += piece;
  }
  Require(joined == text, "the pieces joined are the text");
  return 0;
}
