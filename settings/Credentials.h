// The client credentials of the speech service, kept in "Config.ini" in the
// program folder: section "参数", keys "AppID" (plain) and "SecretKey"
// (protected; a hand-written plain value is accepted).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/protect/TextProtector.h"

namespace quillora {

struct Credentials {
  std::u16string appId;
  std::u16string secretKey;  // always plain here
};

// programFolder + "Config.ini".
std::filesystem::path ConfigFilePath(const std::filesystem::path& programFolder);

// No value when there is no file "Config.ini" (a folder of that name does not
// count). A missing or unreadable key reads as empty, and so does a protected
// secret that cannot be unprotected.
std::optional<Credentials> LoadCredentials(const std::filesystem::path& programFolder,
                                           const TextProtector& protector);

// Writes "AppID", then "SecretKey" in protected form, both every time, creating
// the file when missing. Throws UserFacingError "Unable to write to <path>" at the
// first key that fails, so a failure on "AppID" leaves "SecretKey" unwritten.
void SaveCredentials(const std::filesystem::path& programFolder, const Credentials& credentials,
                     const TextProtector& protector);

}  // namespace quillora
