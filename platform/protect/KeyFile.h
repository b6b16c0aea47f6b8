// The per-user key behind the protected text form: 32 random bytes in a file
// only its owner may read.
#pragma once

#include <array>
#include <filesystem>
#include <optional>

namespace quillora::protect {

using Key = std::array<unsigned char, 32>;

// A key is used only from a regular file (not a symbolic link) that belongs to
// the user and has mode 0600, in a folder that belongs to the user and has mode
// 0700: any other could have been read or replaced by someone else.

// No value when there is no key file (nor its folder). Throws UserFacingError
// naming the file and the reason when it cannot be used: unreadable, not
// exactly one key long, or not private as above.
std::optional<Key> ReadKey(const std::filesystem::path& keyFile);

// Reads the key, or creates the file (0600, in a 0700 folder) with a fresh key
// when there is none; the folder is flushed after the key is created. Of two processes creating it at once, both end up
// with the one key that was published first. Throws UserFacingError when the key can be neither read nor created.
Key ReadOrCreateKey(const std::filesystem::path& keyFile);

}  // namespace quillora::protect
