#include "settings/Credentials.h"

#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/profile/ProfileFile.h"
#include "platform/profile/ProfileText.h"

namespace quillora {

namespace {

constexpr char16_t kSection[] = u"参数";
constexpr char16_t kAppIdKey[] = u"AppID";
constexpr char16_t kSecretKeyKey[] = u"SecretKey";

}  // namespace

std::filesystem::path ConfigFilePath(const std::filesystem::path& programFolder) {
  return programFolder / u"Config.ini";
}

std::optional<Credentials> LoadCredentials(const std::filesystem::path& programFolder, const TextProtector& protector) {
  const std::filesystem::path file = SavedFile(ConfigFilePath(programFolder));
  if (!IsFile(file)) return std::nullopt;
  std::u16string text;
  try {
    text = ReadProfileText(file);
  } catch (const UserFacingError& error) {
    return Credentials{{}, {}, std::nullopt, error.message()};
  }
  Credentials credentials{ReadProfileValue(text, kSection, kAppIdKey), {}};
  std::u16string storedSecret = ReadProfileValue(text, kSection, kSecretKeyKey);
  try {
    credentials.secretKey = protector.Unprotect(storedSecret);
  } catch (const UserFacingError& error) {
    credentials.unreadSecret = UnreadSecret{std::move(storedSecret), error.message()};
  }
  return credentials;
}

void SaveCredentials(const std::filesystem::path& programFolder, const Credentials& credentials,
                     const TextProtector& protector) {
  if (credentials.unreadFile) throw UserFacingError(*credentials.unreadFile);
  const std::u16string storedSecret = credentials.unreadSecret && credentials.secretKey.empty()
                                          ? credentials.unreadSecret->storedForm
                                          : protector.Protect(credentials.secretKey);
  // A longer value would read back cut, and the cut form unprotects to nothing.
  if (storedSecret.size() > kMaxProfileValueLength) {
    throw UserFacingError(
        u"The secret key is too long to be stored: its protected form would exceed the 2047 characters "
        u"that can be read back");
  }
  const std::filesystem::path file = ConfigFilePath(programFolder);
  WriteProfileString(file, kSection, kAppIdKey, credentials.appId);
  WriteProfileString(file, kSection, kSecretKeyKey, storedSecret);
}

}  // namespace quillora
