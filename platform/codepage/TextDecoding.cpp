#include "platform/codepage/TextDecoding.h"

#include <iconv.h>

#include <cerrno>

#include "platform/codepage/Utf.h"

namespace quillora {

ByteOrderMark DetectByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return {TextEncoding::Utf8, 3};
  if (bytes.starts_with("\xFF\xFE")) return {TextEncoding::Utf16Le, 2};
  if (bytes.starts_with("\xFE\xFF")) return {TextEncoding::Utf16Be, 2};
  return {TextEncoding::Ansi, 0};
}

namespace {

std::u16string DecodeGb18030(std::string_view bytes) {
  iconv_t cd = iconv_open("UTF-16LE", "GB18030");
  if (cd == reinterpret_cast<iconv_t>(-1)) return FromUtf8(bytes);
  std::string out(bytes.size() * 4 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* dst = out.data();
  std::size_t dstLeft = out.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &dst, &dstLeft) != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) break;  // cannot happen: four bytes out per byte in is enough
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

std::u16string DecodeUtf16(std::string_view bytes, TextEncoding order) {
  const bool big = order == TextEncoding::Utf16Be;
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    out[i] = static_cast<char16_t>(big ? (first << 8 | second) : (second << 8 | first));
  }
  return out;
}

std::string EncodeUtf16Le(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (char16_t unit : text) {
    out.push_back(static_cast<char>(unit & 0xFF));
    out.push_back(static_cast<char>(unit >> 8));
  }
  return out;
}

std::optional<std::u16string> DecodeText(std::string_view bytes) {
  const ByteOrderMark mark = DetectByteOrderMark(bytes);
  const std::string_view body = bytes.substr(mark.length);
  switch (mark.encoding) {
    case TextEncoding::Utf8:
      return FromUtf8Strict(body);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be:
      return DecodeUtf16(body, mark.encoding);
    case TextEncoding::Ansi:
      break;
  }
  return DecodeAnsi(body);
}

std::u16string ToCrLf(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit == u'\r' || unit == u'\n') {
      out += u"\r\n";
      if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    lines.push_back(text.substr(start, i - start));
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

std::u16string_view UpToNul(std::u16string_view text) {
  return text.substr(0, text.find(u'\0'));
}

}  // namespace quillora
