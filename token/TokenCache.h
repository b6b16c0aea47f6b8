// The token cache: the access token in protected form in "set.dat" in the
// program folder, with its expiry 28 days after it was stored.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/Clock.h"
#include "platform/protect/TextProtector.h"

namespace quillora {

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
