// The client credentials of the speech service, kept in "Config.ini" in the
// program folder: section "参数", keys "AppID" (plain) and "SecretKey"
// (protected; a hand-written plain value is accepted).
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/protect/TextProtector.h"

namespace quillora {

// A stored secret that could not be unprotected this time, its key being there
// but unusable for now (unreadable, not private).
struct UnreadSecret {
  std::u16string storedForm;  // as the file holds it
  std::u16string reason;      // what failed and why, naming the file
};

struct Credentials {
  std::u16string appId;
  std::u16string secretKey;  // always plain here
  // Set by the load when the secret could not be read; secretKey is then empty.
  // A save whose secretKey is still empty writes the stored form back as it
  // was, so that a passing failure never costs the user the secret.
  std::optional<UnreadSecret> unreadSecret = std::nullopt;
  // Set by the load when the file is there but could not be read, or is too
  // large to be: what failed, naming the file. Both values are then empty, and
  // a save writes neither key but throws this text, so that a failed read never
  // costs the user the stored values.
  std::optional<std::u16string> unreadFile = std::nullopt;
};

// programFolder + "Config.ini".
std::filesystem::path ConfigFilePath(const std::filesystem::path& programFolder);

// No value when there is no file "Config.ini" (a folder of that name does not
// count). A file that cannot be read comes back as unreadFile. A missing key
// reads as empty, and so does a protected secret that can never be
// unprotected; one that cannot be for now comes back as unreadSecret.
std::optional<Credentials> LoadCredentials(const std::filesystem::path& programFolder, const TextProtector& protector);

// Refuses a file the load could not read (unreadFile), touching nothing.
// Writes "AppID", then "SecretKey" in protected form, both every time, creating
// the file when missing. The secret is protected before anything is written:
// when that fails, or its protected form would be longer than a read gives
// back, UserFacingError says why and the file stays as it was. Throws
// UserFacingError "Unable to write to <path>" at the first key that fails, so a
// failure on "AppID" leaves "SecretKey" unwritten.
void SaveCredentials(const std::filesystem::path& programFolder, const Credentials& credentials,
                     const TextProtector& protector);

}  // namespace quillora
