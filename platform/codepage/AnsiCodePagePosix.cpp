#include <iconv.h>

#include <cerrno>

#include "platform/codepage/TextDecoding.h"
#include "platform/codepage/Utf.h"

namespace quillora {

namespace {

std::u16string DecodeGb18030(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-16LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return FromUtf8(bytes);
  // Each byte in gives at most one UTF-16 unit out: two bytes.
  std::string out(bytes.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: see the buffer's size
    // An invalid or truncated sequence: one replacement character, skip one byte.
    if (dstLeft < 2) break;
    *dst++ = '\xFD';
    *dst++ = '\xFF';
    dstLeft -= 2;
    ++in;
    --inLeft;
  }
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return DecodeUtf16(out, TextEncoding::Utf16Le);
}

}  // namespace

std::u16string DecodeAnsi(std::string_view bytes) {
  if (auto text = FromUtf8Strict(bytes)) return *std::move(text);
  return DecodeGb18030(bytes);
}

std::string EncodeAnsi(std::u16string_view text) { return ToUtf8(text); }

bool AnsiCanHold(std::u16string_view) { return true; }

}  // namespace quillora
