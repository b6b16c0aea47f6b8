#include "synthesis/SynthesisReply.h"

#include <cstddef>

#include "platform/codepage/Utf.h"
#include "platform/text/Ascii.h"
#include "platform/text/Hex.h"

namespace quillora {

namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

std::string MediaType(std::string_view contentType) {
  contentType = contentType.substr(0, contentType.find(';'));
  while (!contentType.empty() && (contentType.front() == ' ' || contentType.front() == '\t')) contentType.remove_prefix(1);
  while (!contentType.empty() && (contentType.back() == ' ' || contentType.back() == '\t')) contentType.remove_suffix(1);
  std::string lower(contentType);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

bool IsErrorReportType(std::string_view contentType) {
  const std::string type = MediaType(contentType);
  return type == "application/json" || type.starts_with("text/");
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// A value as far as it is shown; a character is never split in two.
std::u16string CutForShowing(std::u16string value) {
  if (value.size() <= kServiceErrorValueLimit) return value;
  value.resize(kServiceErrorValueLimit);
  if (IsHighSurrogate(value.back())) value.pop_back();
  return value;
}

// The JSON string whose opening quote is at `at`, escapes resolved, as far as
// it is shown; an escape it does not know stands for the character after the
// backslash.
std::u16string UnescapedString(std::u16string_view text, std::size_t at) {
  std::u16string value;
  for (++at; at < text.size() && text[at] != u'"' && value.size() <= kServiceErrorValueLimit; ++at) {
    if (text[at] != u'\\' || at + 1 == text.size()) {
      value += text[at];
      continue;
    }
    const char16_t escaped = text[++at];
    switch (escaped) {
      case u'b': value += u'\b'; break;
      case u'f': value += u'\f'; break;
      case u'n': value += u'\n'; break;
      case u'r': value += u'\r'; break;
      case u't': value += u'\t'; break;
      case u'u': {
        int code = 0;
        std::size_t digits = 0;
        while (digits < 4 && at + 1 + digits < text.size() && HexDigitValue(text[at + 1 + digits]) >= 0) {
          code = code * 16 + HexDigitValue(text[at + 1 + digits]);
          ++digits;
        }
        if (digits == 4) {
          value += static_cast<char16_t>(code);
          at += 4;
        } else {
          value += escaped;
        }
        break;
      }
      default: value += escaped;
    }
  }
  return CutForShowing(std::move(value));
}

// The value of the first member of this name: a string unescaped, anything
// else as written up to the next delimiter. Empty when there is no such member.
std::u16string MemberValue(std::u16string_view text, std::u16string_view name) {
  // Appended to, not inserted before: GCC 12 at -O3 takes `u"\"" + name` for
  // an overlapping copy (a false -Wrestrict).
  const std::u16string quoted = std::u16string(1, u'"').append(name) + u"\"";
  for (std::size_t found = text.find(quoted); found != std::u16string_view::npos;
       found = text.find(quoted, found + 1)) {
    std::size_t at = found + quoted.size();
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size() || text[at] != u':') continue;
    ++at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && text[at] == u'"') return UnescapedString(text, at);
    std::size_t end = at;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != u',' && text[end] != u'}' && text[end] != u']') {
      ++end;
    }
    return CutForShowing(std::u16string(text.substr(at, end - at)));
  }
  return {};
}

}  // namespace

std::optional<ServiceError> FindServiceError(std::string_view contentType, std::string_view body) {
  if (!IsErrorReportType(contentType)) return std::nullopt;
  const std::u16string text = FromUtf8(body);
  return ServiceError{MemberValue(text, u"err_no"), MemberValue(text, u"err_msg")};
}

http::BodyLimit SynthesisReplyLimit(std::string_view contentType) {
  if (IsErrorReportType(contentType)) return {kServiceErrorReadLimit, true};
  return {kAudioReplyLimit, false};
}

}  // namespace quillora
