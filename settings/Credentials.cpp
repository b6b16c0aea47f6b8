#include "settings/Credentials.h"

#include "platform/files/FileIo.h"
#include "platform/profile/ProfileFile.h"

namespace quillora {

namespace {

constexpr char16_t kSection[] = u"参数";
constexpr char16_t kAppIdKey[] = u"AppID";
constexpr char16_t kSecretKeyKey[] = u"SecretKey";

}  // namespace

std::filesystem::path ConfigFilePath(const std::filesystem::path& programFolder) {
  return programFolder / u"Config.ini";
}

std::optional<Credentials> LoadCredentials(const std::filesystem::path& programFolder,
                                           const TextProtector& protector) {
  const std::filesystem::path file = ConfigFilePath(programFolder);
  if (!IsFile(file)) return std::nullopt;
  return Credentials{ReadProfileString(file, kSection, kAppIdKey),
                     protector.Unprotect(ReadProfileString(file, kSection, kSecretKeyKey))};
}

void SaveCredentials(const std::filesystem::path& programFolder, const Credentials& credentials,
                     const TextProtector& protector) {
  const std::filesystem::path file = ConfigFilePath(programFolder);
  WriteProfileString(file, kSection, kAppIdKey, credentials.appId);
  WriteProfileString(file, kSection, kSecretKeyKey, protector.Protect(credentials.secretKey));
}

}  // namespace quillora
