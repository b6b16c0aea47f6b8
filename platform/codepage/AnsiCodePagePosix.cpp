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

// GB18030 holds every character; an unpaired surrogate becomes "?".
std::string EncodeGb18030(std::u16string_view text) {
  iconv_t cd = iconv_open("GB18030", "UTF-16LE");
  if (cd == reinterpret_cast<iconv_t>(-1)) return ToUtf8(text);
  std::string units = EncodeUtf16Le(text);
  std::string out(units.size() * 2 + 4, '\0');  // at most four bytes for each two in
  char* in = units.data();
  std::size_t inLeft = units.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG || dstLeft < 1) break;  // cannot happen, as above
    *dst++ = '?';
    --dstLeft;
    in += 2;
    inLeft = inLeft >= 2 ? inLeft - 2 : 0;
  }
  iconv_close(cd);
  out.resize(out.size() - dstLeft);
  return out;
}

}  // namespace

std::u16string DecodeAnsi(std::string_view bytes) {
  if (auto text = FromUtf8Strict(bytes)) return *std::move(text);
  return DecodeGb18030(bytes);
}

std::u16string DecodeAnsiFile(std::string_view bytes) {
  if (const std::size_t cut = CutUtf8SequenceLength(bytes)) {
    if (auto text = FromUtf8Strict(bytes.substr(0, bytes.size() - cut))) return *std::move(text);
  }
  return DecodeAnsi(bytes);
}

std::string EncodeAnsi(std::u16string_view text) { return ToUtf8(text); }

std::string EncodeAnsiLike(std::u16string_view text, std::string_view sample) {
  return FromUtf8Strict(sample) ? ToUtf8(text) : EncodeGb18030(text);
}

bool AnsiCanHold(std::u16string_view) { return true; }

}  // namespace quillora
