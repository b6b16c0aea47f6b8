/*
 * Makes a copy of an OAuth reply for logging in which secrets are starred in place, so the copy
 * keeps the reply's length. It first stars every occurrence of the cut token. It then scans the
 * original text from left to right for a quoted or bare name followed by ":" and masks the value
 * when the name is secret. StringEnd and BracketEnd find where a value ends, and brackets inside
 * strings are skipped.
 */
#include "token/ReplyMasking.h"

#include <algorithm>
#include <array>
#include <cstddef>

#include "platform/text/Ascii.h"

namespace quillora {

namespace {

constexpr char16_t kMask = u'*';

bool IsNameUnit(char16_t unit) { return IsAsciiAlphanumeric(unit) || unit == u'_' || unit == u'-'; }

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view suffix) {
  return text.size() >= suffix.size() && EqualsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

bool IsSecretName(std::u16string_view name) {
  constexpr std::array<std::u16string_view, 3> kSuffixes = {u"token", u"key", u"secret"};
  return std::any_of(kSuffixes.begin(), kSuffixes.end(),
                     [name](std::u16string_view suffix) { return EndsWithIgnoringCase(name, suffix); });
}

std::size_t SkipBlanks(std::u16string_view text, std::size_t at) {
  while (at < text.size() && (text[at] == u' ' || text[at] == u'\t' || text[at] == u'\r' || text[at] == u'\n')) ++at;
  return at;
}

// The position of the quote that closes the string opened at quoteAt; the
// text's size when it is never closed.
std::size_t StringEnd(std::u16string_view text, std::size_t quoteAt) {
  std::size_t at = quoteAt + 1;
  while (at < text.size()) {
    if (text[at] == u'\\') {
      // A backslash skips the unit after it, so \" does not close the string. Stepping past the
      // end just leaves the loop and reports the text's size.
      at += 2;
    } else if (text[at] == u'"') {
      return at;
    } else {
      ++at;
    }
  }
  return text.size();
}

// The position of the bracket that closes the object or array opened at
// openAt; the text's size when it is never closed.
std::size_t BracketEnd(std::u16string_view text, std::size_t openAt) {
  std::size_t depth = 0;
  for (std::size_t at = openAt; at < text.size(); ++at) {
    const char16_t unit = text[at];
    if (unit == u'"') {
      // Strings are skipped whole, so a bracket inside a string changes no depth.
      at = StringEnd(text, at);
    } else if (unit == u'{' || unit == u'[') {
      ++depth;
    } else if ((unit == u'}' || unit == u']') && --depth == 0) {
      return at;
    }
  }
  return text.size();
}

void Mask(std::u16string& out, std::size_t from, std::size_t to) {
  std::fill(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to), kMask);
}

// Masks the value that starts at the given position; returns where scanning
// goes on.
std::size_t MaskValue(std::u16string& out, std::u16string_view text, std::size_t at) {
  if (at >= text.size()) return text.size();
  const char16_t first = text[at];
  if (first == u'"' || first == u'{' || first == u'[') {
    const std::size_t end = first == u'"' ? StringEnd(text, at) : BracketEnd(text, at);
    Mask(out, at + 1, end);
    // When the value is never closed, end is the text's size and min keeps the resume position
    // inside the text.
    return std::min(end + 1, text.size());
  }
  std::size_t end = text.find_first_of(u",}]\r\n", at);
  if (end == std::u16string_view::npos) end = text.size();
  std::size_t last = end;
  while (last > at && (text[last - 1] == u' ' || text[last - 1] == u'\t')) --last;
  Mask(out, at, last);
  return end;
}

void MaskOccurrences(std::u16string& out, std::u16string_view text, std::u16string_view part) {
  if (part.empty()) return;
  std::size_t maskedTo = 0;  // overlapping occurrences are starred once
  // Searching again from at + 1 finds overlapping occurrences: "aa" in "aaa" is found at 0 and at
  // 1, and masks 0..2 and then 2..3.
  for (std::size_t at = text.find(part); at != std::u16string_view::npos; at = text.find(part, at + 1)) {
    Mask(out, std::max(at, maskedTo), at + part.size());
    maskedTo = at + part.size();
  }
}

}  // namespace

std::u16string MaskReply(std::u16string_view reply, std::u16string_view cutToken) {
  std::u16string out(reply);
  MaskOccurrences(out, reply, cutToken);
  std::size_t at = 0;
  while (at < reply.size()) {
    std::u16string_view name;
    std::size_t afterName;
    if (reply[at] == u'"') {
      const std::size_t end = StringEnd(reply, at);
      name = reply.substr(at + 1, end - at - 1);
      afterName = std::min(end + 1, reply.size());
    } else if (IsNameUnit(reply[at])) {
      afterName = at;
      while (afterName < reply.size() && IsNameUnit(reply[afterName])) ++afterName;
      name = reply.substr(at, afterName - at);
    } else {
      ++at;
      continue;
    }
    const std::size_t colon = SkipBlanks(reply, afterName);
    if (colon < reply.size() && reply[colon] == u':') {
      // After a secret value, scanning resumes past it. Otherwise it resumes after the colon, so
      // names inside the value are found too. In {"access_token":"abc","scope":"x"}, "abc" becomes
      // "***", and "x" is read as a name but skipped, since no colon follows.
      at = IsSecretName(name) ? MaskValue(out, reply, SkipBlanks(reply, colon + 1)) : colon + 1;
    } else {
      at = afterName;
    }
  }
  return out;
}

}  // namespace quillora
