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

// The cached token while it is valid (empty text when the file holds no token
// line, or a token that cannot be unprotected); no value when there is no
// set.dat or its expiry has passed. Throws UserFacingError when the file cannot
// be read or decoded, or its "time" is not an integer.
std::optional<std::u16string> LoadTokenCache(const std::filesystem::path& programFolder, const Clock& clock,
                                             const TextProtector& protector);

}  // namespace quillora
