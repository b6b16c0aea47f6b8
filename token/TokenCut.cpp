#include "token/TokenCut.h"

#include <cstddef>

namespace quillora {

namespace {

// What follows the first occurrence of mark; all of text when there is none.
std::u16string_view After(std::u16string_view text, char16_t mark) {
  const std::size_t at = text.find(mark);
  return at == std::u16string_view::npos ? text : text.substr(at + 1);
}

}  // namespace

std::optional<std::u16string> CutToken(std::u16string_view reply) {
  const std::size_t start = reply.find(u"access_token");
  if (start == std::u16string_view::npos) return std::nullopt;
  const std::u16string_view rest = After(After(reply.substr(start, kTokenCutWindow), u':'), u'"');
  const std::size_t end = rest.find(u'"');
  if (end == std::u16string_view::npos) return std::u16string();
  return std::u16string(rest.substr(0, end));
}

}  // namespace quillora
