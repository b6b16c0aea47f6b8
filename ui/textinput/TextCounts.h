// The two counters of the status bar: ASCII letters, digits and punctuation,
// and every other character (Chinese ones among them).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillora {

struct TextCounts {
  std::size_t letters;  // units 0x21..0x7E
  std::size_t chinese;  // units 0x7F and above; each half of a surrogate pair counts
};

// One pass over the UTF-16 units; units below 0x21 (blanks, breaks, controls)
// count in neither.
TextCounts CountCharacters(std::u16string_view text);

// "字母数:" and "汉字数:" followed by the count in decimal.
std::u16string LetterCountText(std::size_t letters);
std::u16string ChineseCountText(std::size_t chinese);

}  // namespace quillora
