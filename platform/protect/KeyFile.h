// The per-user key behind the protected text form: 32 random bytes in a file
// only its owner may read.
#pragma once

#include <array>
#include <filesystem>
#include <optional>

namespace quillora::protect {

using Key = std::array<unsigned char, 32>;

// No value when the file is missing, unreadable or not exactly one key long.
std::optional<Key> ReadKey(const std::filesystem::path& keyFile);

// Reads the key, or creates the file (0600, in a 0700 folder) with a fresh key
// when there is none. Of two processes creating it at once, both end up with
// the one key that was published first. Throws UserFacingError when the key can
// be neither read nor created.
Key ReadOrCreateKey(const std::filesystem::path& keyFile);

}  // namespace quillora::protect
