/*
 * Decodes file bytes into UTF-16 text by their byte-order mark, handing unmarked bytes to the ANSI
 * path, and writes text back as UTF-16LE. It also turns every line break into CR LF, and walks
 * lines one at a time with TextLines iterators that hold only views into the caller's text, which
 * must outlive them.
 */
#include "platform/codepage/TextDecoding.h"

#include "platform/codepage/Utf.h"

namespace quillora {

ByteOrderMark DetectByteOrderMark(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return {TextEncoding::Utf8, 3};
  if (bytes.starts_with("\xFF\xFE")) return {TextEncoding::Utf16Le, 2};
  if (bytes.starts_with("\xFE\xFF")) return {TextEncoding::Utf16Be, 2};
  return {TextEncoding::Ansi, 0};
}

std::u16string DecodeUtf16(std::string_view bytes, TextEncoding order) {
  const bool big = order == TextEncoding::Utf16Be;
  // Integer division drops a trailing odd byte, so the loop never reads past the end.
  std::u16string out(bytes.size() / 2, u'\0');
  for (std::size_t i = 0; i < out.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]);
    const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
    // Example: bytes 41 00 give U+0041 little-endian and U+4100 big-endian.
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
    // Unlike the unmarked path, invalid UTF-8 here gives no value.
    case TextEncoding::Utf8: return FromUtf8Strict(body);
    case TextEncoding::Utf16Le:
    case TextEncoding::Utf16Be: return DecodeUtf16(body, mark.encoding);
    case TextEncoding::Ansi: break;
  }
  return DecodeAnsiFile(body);
}

std::u16string ToCrLf(std::u16string_view text) {
  // Reserved exactly, so a text of lone breaks takes twice its units and no
  // more, however large it is.
  std::size_t loneBreaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A CR LF pair already has its final size; only a lone CR or LF grows by one unit, so "a", CR,
    // "b", LF reserves 4 + 2 = 6 units.
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
      ++i;
    } else if (text[i] == u'\r' || text[i] == u'\n') {
      ++loneBreaks;
    }
  }
  std::u16string out;
  out.reserve(text.size() + loneBreaks);
  // Copied a line at a time: a unit at a time costs more than the file's reading.
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i];
    if (unit != u'\r' && unit != u'\n') continue;
    out.append(text.substr(start, i - start)).append(u"\r\n");
    if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // The text after the last break; empty when the text ends in a break.
  out.append(text.substr(start));
  return out;
}

TextLines::Iterator::Iterator(std::u16string_view text, std::size_t start) : text_(text), start_(start) {
  // Starting at or past the end gives the end state, equal to a default Iterator, so "a" LF gives
  // one line and an empty text none.
  if (start_ >= text_.size()) {
    start_ = std::u16string_view::npos;
    return;
  }
  std::size_t end = text_.find_first_of(u"\r\n", start_);
  if (end == std::u16string_view::npos) end = text_.size();
  line_ = text_.substr(start_, end - start_);
  next_ = end;
  // Steps over two units for CR LF, one for a lone break.
  if (next_ < text_.size()) next_ += text_.substr(next_).starts_with(u"\r\n") ? 2 : 1;
}

TextLines::Iterator& TextLines::Iterator::operator++() {
  *this = Iterator(text_, next_);
  return *this;
}

TextLines::Iterator TextLines::Iterator::operator++(int) {
  Iterator before = *this;
  ++*this;
  return before;
}

TextLines SplitLines(std::u16string_view text) { return TextLines(text); }

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace quillora
