// Byte-order marks, the ANSI code page and line breaks: how text files become
// program text and back.
//
// The ANSI code page is CP_ACP on Windows. A system without one writes text as
// UTF-8 without a byte-order mark, and reads bytes without a mark as UTF-8 when
// they are valid UTF-8, otherwise as GB18030, the code page Chinese Windows
// writes.
#pragma once

#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

enum class TextEncoding { Ansi, Utf8, Utf16Le, Utf16Be };

struct ByteOrderMark {
  TextEncoding encoding;
  std::size_t length;  // bytes of the mark, 0 for Ansi
};

// Checks EF BB BF, then FF FE, then FE FF; anything else is the ANSI code page.
ByteOrderMark DetectByteOrderMark(std::string_view bytes);

// Never fails: undecodable bytes become U+FFFD.
std::u16string DecodeAnsi(std::string_view bytes);
// A whole file without a mark, as DecodeAnsi reads it; without a real ANSI
// code page, a file that is valid UTF-8 but for a character cut short at its
// very end (a file cut at a byte count) is UTF-8 still, that last partial
// character dropped.
std::u16string DecodeAnsiFile(std::string_view bytes);
std::string EncodeAnsi(std::u16string_view text);
// The text in the form DecodeAnsi read the sample in, so that a line written
// into a file matches the file's other lines: without a real ANSI code page
// UTF-8 when the sample is valid UTF-8, otherwise GB18030.
std::string EncodeAnsiLike(std::u16string_view text, std::string_view sample);
// True when EncodeAnsi loses nothing of the text; always so without a real
// ANSI code page.
bool AnsiCanHold(std::u16string_view text);

// A trailing odd byte is dropped.
std::u16string DecodeUtf16(std::string_view bytes, TextEncoding order);
std::string EncodeUtf16Le(std::u16string_view text);

// Decodes a whole file by its byte-order mark (the mark is not part of the
// text), without one as DecodeAnsiFile. UTF-8 after the mark is decoded
// strictly: no value for an invalid sequence.
std::optional<std::u16string> DecodeText(std::string_view bytes);

// The platform's text for an invalid sequence in a UTF-8 file.
inline constexpr char16_t kNoMappingMessage[] =
    u"No mapping for the Unicode character exists in the target multi-byte code page";

// CR LF, a lone CR and a lone LF each become CR LF.
std::u16string ToCrLf(std::u16string_view text);

// The lines of a text, split at CR LF, a lone CR or a lone LF; a break at the
// very end starts no further line. Each line is found as the walk reaches it,
// so a text of a million line breaks holds nothing for them.
class TextLines {
 public:
  class Iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::u16string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = const std::u16string_view*;
    using reference = const std::u16string_view&;

    Iterator() = default;
    Iterator(std::u16string_view text, std::size_t start);
    reference operator*() const { return line_; }
    pointer operator->() const { return &line_; }
    Iterator& operator++();
    Iterator operator++(int);
    bool operator==(const Iterator& other) const { return start_ == other.start_; }

   private:
    std::u16string_view text_;
    std::size_t start_ = std::u16string_view::npos;  // of this line; npos past the last one
    std::size_t next_ = 0;                           // after this line's break
    std::u16string_view line_;
  };

  explicit TextLines(std::u16string_view text) : text_(text) {}
  Iterator begin() const { return Iterator(text_, 0); }
  Iterator end() const { return Iterator(); }

 private:
  std::u16string_view text_;
};

TextLines SplitLines(std::u16string_view text);

// The text before the first NUL.
std::u16string_view UpToNul(std::u16string_view text);

}  // namespace quillora
