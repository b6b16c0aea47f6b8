// The token cache: the access token in protected form in "set.dat" in the
// program folder, with its expiry kTokenLifetimeSeconds after it was stored.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"
#include "platform/protect/TextProtector.h"

namespace quillora {

// A cached token is taken for this long, some days less than the service
// grants it.
inline constexpr std::int64_t kTokenLifetimeSeconds = 2419200;  // 28 days

// Replaces set.dat whole and atomically: a "token" line (only for a token that
// is not empty) and a "time" line holding the expiry. Throws UserFacingError
// "Cannot create file ..." when the file cannot be written; the old file then
// stays as it was.
void SaveTokenCache(const std::filesystem::path& programFolder, std::u16string_view token, const Clock& clock,
                    const TextProtector& protector);

// set.dat holds two short lines, a protected token of well under a thousand
// characters and its expiry, under 2 KiB even written by hand in UTF-16. A
// larger file is none the program wrote and is not read: a set.dat of
// gigabytes would otherwise be read whole into memory at every start.
inline constexpr std::uintmax_t kMaxTokenCacheFileSize = 64 * 1024;

// The cached token while it is valid (empty text when the file holds no token
// line, a token that cannot be unprotected, or is larger than
// kMaxTokenCacheFileSize); no value when there is no set.dat or its expiry has
// passed. Throws UserFacingError when the file cannot
// be read or decoded, or its "time" is not an integer.
std::optional<std::u16string> LoadTokenCache(const std::filesystem::path& programFolder, const Clock& clock,
                                             const TextProtector& protector);

}  // namespace quillora
