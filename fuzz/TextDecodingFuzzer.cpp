// A text file of any bytes decodes, and after ToCrLf holds no CR or LF outside
// a CR LF pair. Any UTF-16 text behind either UTF-16 mark comes back unit for
// unit; text without unpaired surrogates behind the UTF-8 mark too. The strict
// UTF-8 reading agrees with utfcpp's.
#include <utf8.h>

#include <cstdint>
#include <iterator>

#include "fuzz/FuzzSupport.h"
#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"

namespace quillora::fuzz {
namespace {

bool OnlyCrLfPairs(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) return false;
    if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
  }
  return true;
}

bool HasUnpairedSurrogate(std::u16string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (IsLowSurrogate(text[i])) return true;
    if (IsHighSurrogate(text[i])) {
      if (i + 1 == text.size() || !IsLowSurrogate(text[i + 1])) return true;
      ++i;
    }
  }
  return false;
}

// utfcpp's reading of the same bytes, for the strict decoder to agree with.
std::optional<std::u16string> ReferenceStrictUtf8(std::string_view bytes) {
  if (utf8::find_invalid(bytes.begin(), bytes.end()) != bytes.end()) return std::nullopt;
  std::u16string text;
  utf8::utf8to16(bytes.begin(), bytes.end(), std::back_inserter(text));
  return text;
}

std::string Utf16Be(std::u16string_view text) {
  std::string bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<char>(unit >> 8));
    bytes.push_back(static_cast<char>(unit & 0xFF));
  }
  return bytes;
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  if (const std::optional<std::u16string> text = DecodeText(bytes)) {
    const std::u16string crLf = ToCrLf(*text);
    Require(OnlyCrLfPairs(crLf), "no lone CR or LF after ToCrLf");
    Require(ToCrLf(crLf) == crLf, "ToCrLf keeps CR LF as it is");
  } else {
    Require(DetectByteOrderMark(bytes).encoding == TextEncoding::Utf8, "only strict UTF-8 can fail");
  }

  Require(FromUtf8Strict(bytes) == ReferenceStrictUtf8(bytes), "strict UTF-8 reads as utfcpp reads it");

  const std::u16string text = Utf16Units(bytes);
  Require(DecodeText("\xFF\xFE" + EncodeUtf16Le(text)) == text, "UTF-16 LE round-trips");
  Require(DecodeText("\xFE\xFF" + Utf16Be(text)) == text, "UTF-16 BE round-trips");
  if (!HasUnpairedSurrogate(text)) Require(DecodeText("\xEF\xBB\xBF" + ToUtf8(text)) == text, "UTF-8 round-trips");
  return 0;
}
