// Writing a value into any INI text and reading it back gives the value, cut at
// kMaxProfileValueLength, and leaves every other line with its text and break.
//
// What the format can hold, by the reader's rules:
//   - value: no CR or LF (a line ends there), no leading or trailing blank
//     (space, tab, vertical tab: trimmed), and not enclosed in one pair of
//     matching double or single quotes (dropped);
//   - key: the same as a value, and no "=" (the name ends at the first one),
//     and not starting with ";" (a comment) or "[" (a section header);
//   - section: no CR, LF or "]" (the name ends at the first one), no leading
//     or trailing blank.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/profile/ProfileText.h"
#include "platform/text/Ascii.h"

namespace quillora::fuzz {
namespace {

bool IsBlank(char16_t unit) { return unit == u' ' || unit == u'\t' || unit == u'\v'; }

bool HasAny(std::u16string_view text, std::u16string_view units) {
  return text.find_first_of(units) != std::u16string_view::npos;
}

bool OneLineUntrimmed(std::u16string_view text) {
  return !HasAny(text, u"\r\n") && (text.empty() || (!IsBlank(text.front()) && !IsBlank(text.back())));
}

bool AdmissibleValue(std::u16string_view value) {
  const bool quoted =
      value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front();
  return OneLineUntrimmed(value) && !quoted;
}

bool AdmissibleKey(std::u16string_view key) {
  return AdmissibleValue(key) && !HasAny(key, u"=") && !key.starts_with(u';') && !key.starts_with(u'[');
}

bool AdmissibleSection(std::u16string_view section) { return OneLineUntrimmed(section) && !HasAny(section, u"]"); }

// The lines of a text, each with its line break.
std::vector<std::u16string_view> LinesWithBreaks(std::u16string_view text) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != u'\r' && text[i] != u'\n') continue;
    if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    lines.push_back(text.substr(start, i + 1 - start));
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// A rewritten key line: the key as the file spells it, "=", the value, and the
// old line's break.
bool IsRewrittenKeyLine(std::u16string_view line, std::u16string_view oldLine, std::u16string_view key,
                        std::u16string_view value) {
  const std::size_t breakAt = std::min(oldLine.find_first_of(u"\r\n"), oldLine.size());
  const std::u16string_view lineBreak = oldLine.substr(breakAt);
  return line.size() == key.size() + 1 + value.size() + lineBreak.size() &&
         EqualsIgnoringAsciiCase(line.substr(0, key.size()), key) && line.substr(key.size()).starts_with(u'=') &&
         line.substr(key.size() + 1, value.size()) == value && line.ends_with(lineBreak);
}

// Lines added: the entry, after the section header when the section is new,
// and a CR LF ending the old last line when it had none.
bool IsInsertion(const std::vector<std::u16string_view>& removed, const std::vector<std::u16string_view>& added,
                 const std::u16string& header, const std::u16string& entry) {
  std::size_t at = 0;
  if (removed.size() == 1) {
    if (removed[0].find_first_of(u"\r\n") != std::u16string_view::npos) return false;
    if (added.empty() || added[0] != std::u16string(removed[0]) + u"\r\n") return false;
    at = 1;
  } else if (!removed.empty()) {
    return false;
  }
  const std::vector<std::u16string_view> rest(added.begin() + static_cast<std::ptrdiff_t>(at), added.end());
  return rest == std::vector<std::u16string_view>{entry} || rest == std::vector<std::u16string_view>{header, entry};
}

}  // namespace
}  // namespace quillora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quillora;
  using namespace quillora::fuzz;
  FuzzedDataProvider input(data, size);
  const std::u16string section = Utf16Units(input.ConsumeRandomLengthString(64));
  const std::u16string key = Utf16Units(input.ConsumeRandomLengthString(64));
  // Long enough to cross the read limit now and then.
  std::u16string value = Utf16Units(input.ConsumeRandomLengthString(4096));
  if (input.ConsumeBool()) value.resize(std::max<std::size_t>(value.size(), kMaxProfileValueLength + 8), u'v');
  const std::u16string text = Utf16Units(input.ConsumeRemainingBytesAsString());
  if (!AdmissibleSection(section) || !AdmissibleKey(key) || !AdmissibleValue(value)) return -1;

  const std::u16string written = WithProfileValue(text, section, key, value);
  Require(ReadProfileValue(written, section, key) == value.substr(0, kMaxProfileValueLength),
          "a written value reads back, cut at the limit");

  // Lines the two texts share at either end are kept; what lies between is
  // the one rewritten key line or the lines added.
  const std::vector<std::u16string_view> before = LinesWithBreaks(text);
  const std::vector<std::u16string_view> after = LinesWithBreaks(written);
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  const std::vector<std::u16string_view> removed(before.begin() + static_cast<std::ptrdiff_t>(head),
                                                 before.end() - static_cast<std::ptrdiff_t>(tail));
  const std::vector<std::u16string_view> added(after.begin() + static_cast<std::ptrdiff_t>(head),
                                               after.end() - static_cast<std::ptrdiff_t>(tail));
  const bool rewritten =
      removed.size() == 1 && added.size() == 1 && IsRewrittenKeyLine(added[0], removed[0], key, value);
  const bool unchanged = removed.empty() && added.empty();  // the same value written again
  Require(
      rewritten || unchanged || IsInsertion(removed, added, u'[' + section + u"]\r\n", key + u'=' + value + u"\r\n"),
      "every other line keeps its text and break");
  return 0;
}
