// CutToken on any reply gives at most 255 units, without a double quote, taken
// from the reply; on a reply {"access_token":"<t>"... with a quote-free t of at
// most 239 units, which closes within the 255-unit window, it gives t.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>

#include "fuzz/FuzzSupport.h"
#include "token/TokenCut.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  FuzzedDataProvider input(data, size);
  const bool wellFormed = input.ConsumeBool();
  std::u16string token = Utf16Units(input.ConsumeRandomLengthString(239));
  const std::u16string rest = Utf16Units(input.ConsumeRemainingBytesAsString());

  if (const std::optional<std::u16string> cut = CutToken(rest)) {
    Require(cut->size() <= 255, "a cut token is at most 255 units");
    Require(cut->find(u'"') == std::u16string::npos, "a cut token holds no double quote");
    Require(rest.find(*cut) != std::u16string::npos, "a cut token is part of the reply");
  } else {
    Require(rest.find(u"access_token") == std::u16string::npos, "a reply with access_token gives a token");
  }

  if (!wellFormed) return 0;
  std::erase(token, u'"');
  token.resize(std::min<std::size_t>(token.size(), 239));
  Require(CutToken(u"{\"access_token\":\"" + token + u'"' + rest) == token, "the token of a well-formed reply");
  return 0;
}
