// UTF-8 and UTF-16 conversion, the one place the program crosses between them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// An unpaired surrogate becomes U+FFFD (EF BF BD).
std::string ToUtf8(std::u16string_view text);

// An invalid sequence becomes U+FFFD.
std::u16string FromUtf8(std::string_view bytes);

// No value when the bytes are not valid UTF-8.
std::optional<std::u16string> FromUtf8Strict(std::string_view bytes);

}  // namespace quillora
