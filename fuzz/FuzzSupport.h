// How a fuzzer's bytes become program text, and how a broken invariant is
// reported.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace quillora::fuzz {

// Each byte is one UTF-16 unit (so ASCII and Latin-1 are cheap to reach),
// except 0xFF, which takes the next two bytes as one unit, little-endian, so
// that every unit, unpaired surrogates included, can be reached. A 0xFF with
// fewer than two bytes after it is dropped.
inline std::u16string Utf16Units(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte != 0xFF) {
      text.push_back(byte);
    } else if (i + 2 < bytes.size()) {
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i + 1]) |
                                           static_cast<unsigned char>(bytes[i + 2]) << 8));
      i += 2;
    } else {
      break;
    }
  }
  return text;
}

// Aborts, so that libFuzzer keeps the input that broke the invariant.
inline void Require(bool holds, const char* invariant) {
  if (holds) return;
  std::fprintf(stderr, "invariant broken: %s\n", invariant);
  std::abort();
}

}  // namespace quillora::fuzz
