// The integer conversion of the cached expiry, as hand-written files may give it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quillora {

// Leading spaces, an optional "+" or "-", then decimal digits or hexadecimal
// digits after "$", "x", "X", "0x" or "0X", and nothing after them. Decimal must
// fit into signed 64 bits; hexadecimal may have up to 16 significant digits and
// is a two's-complement pattern, to which the sign applies. No value otherwise.
std::optional<std::int64_t> StrToInt64(std::u16string_view text);

}  // namespace quillora
