// UTF-8 and UTF-16 conversion, the one place the program crosses between them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// UTF-16 surrogates: a high one followed by a low one is one character; either
// alone is a character of its own. Unit is a UTF-16 unit or a code point.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return IsHighSurrogate(unit) || IsLowSurrogate(unit); }

// The UTF-16 units of the character that starts at `at`: 2 for a surrogate
// pair, 1 otherwise (an unpaired surrogate is a character of its own).
std::size_t CharacterUnits(std::u16string_view text, std::size_t at);

// An unpaired surrogate becomes U+FFFD (EF BF BD).
std::string ToUtf8(std::u16string_view text);

// An invalid sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view bytes);

// No value when the bytes are not valid UTF-8.
std::optional<std::u16string> FromUtf8Strict(std::string_view bytes);

// How many bytes at the end begin a UTF-8 character that they do not finish,
// as a file cut at a byte count ends (0 to 3): 0 when the end is whole, or is
// no such beginning.
std::size_t CutUtf8SequenceLength(std::string_view bytes);

}  // namespace quillora
