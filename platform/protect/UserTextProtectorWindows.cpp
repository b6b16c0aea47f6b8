#include <windows.h>
// after windows.h, which they build on
#include <dpapi.h>
#include <wincrypt.h>

#include <memory>
#include <optional>
#include <system_error>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/files/FileIo.h"
#include "platform/protect/UserTextProtector.h"

namespace quillora {

namespace {

constexpr std::u16string_view kMarker = u"QDPAPI1:";
// The form the other systems write; it cannot be unprotected here.
constexpr std::u16string_view kPosixMarker = u"QPROT1:";

// Output of the DPAPI calls, freed with LocalFree.
struct LocalBlob {
  DATA_BLOB blob{};
  LocalBlob() = default;
  LocalBlob(const LocalBlob&) = delete;
  LocalBlob& operator=(const LocalBlob&) = delete;
  ~LocalBlob() { LocalFree(blob.pbData); }
  std::string bytes() const { return std::string(reinterpret_cast<const char*>(blob.pbData), blob.cbData); }
};

DATA_BLOB BlobOf(std::string& bytes) {
  return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(bytes.data())};
}

std::string ToBase64(const std::string& bytes) {
  constexpr DWORD kFlags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  DWORD length = 0;
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), kFlags, nullptr, &length)) return {};
  std::string text(length, '\0');
  if (!CryptBinaryToStringA(data, static_cast<DWORD>(bytes.size()), kFlags, text.data(), &length)) return {};
  text.resize(length);  // without the terminator
  return text;
}

// Strict: CryptStringToBinaryA skips blanks and line breaks, so only a text that
// encodes back to itself is taken.
std::optional<std::string> FromBase64(std::u16string_view text) {
  std::string ascii;
  for (char16_t unit : text) {
    if (unit > 0x7F) return std::nullopt;
    ascii.push_back(static_cast<char>(unit));
  }
  DWORD length = 0;
  if (ascii.empty() || !CryptStringToBinaryA(ascii.data(), static_cast<DWORD>(ascii.size()), CRYPT_STRING_BASE64,
                                             nullptr, &length, nullptr, nullptr)) {
    return std::nullopt;
  }
  std::string bytes(length, '\0');
  if (!CryptStringToBinaryA(ascii.data(), static_cast<DWORD>(ascii.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(bytes.data()), &length, nullptr, nullptr)) {
    return std::nullopt;
  }
  bytes.resize(length);
  if (ToBase64(bytes) != ascii) return std::nullopt;
  return bytes;
}

// The failures that mean the value was tampered with (ERROR_INVALID_DATA, as
// Microsoft documents; NTE_BAD_DATA from the cipher) or is sealed under a key
// that is not this user's on this machine (NTE_BAD_KEY_STATE): it can never be
// read here. Any other failure may pass, and the value must be kept.
bool NeverReadable(DWORD error) {
  return error == ERROR_INVALID_DATA || error == static_cast<DWORD>(NTE_BAD_DATA) ||
         error == static_cast<DWORD>(NTE_BAD_KEY_STATE);
}

}  // namespace

UserTextProtector::UserTextProtector(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

std::u16string UserTextProtector::Protect(std::u16string_view plain) const {
  if (plain.empty()) return {};
  std::string bytes = ToUtf8(plain);
  std::string scope = ToUtf8(keyFile_.u16string());
  DATA_BLOB in = BlobOf(bytes);
  DATA_BLOB entropy = BlobOf(scope);
  LocalBlob out;
  if (!CryptProtectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    throw UserFacingError(u"The text cannot be protected");
  }
  const std::string text = ToBase64(out.bytes());
  if (text.empty()) throw UserFacingError(u"The text cannot be protected");
  return std::u16string(kMarker) + FromUtf8(text);
}

std::u16string UserTextProtector::Unprotect(std::u16string_view stored) const {
  if (!IsProtected(stored)) return std::u16string(stored);
  if (!stored.starts_with(kMarker)) return {};
  std::optional<std::string> sealed = FromBase64(stored.substr(kMarker.size()));
  if (!sealed) return {};
  std::string scope = ToUtf8(keyFile_.u16string());
  DATA_BLOB in = BlobOf(*sealed);
  DATA_BLOB entropy = BlobOf(scope);
  LocalBlob out;
  if (!CryptUnprotectData(&in, nullptr, &entropy, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out.blob)) {
    const DWORD error = GetLastError();
    if (NeverReadable(error)) return {};
    throw ProtectionUnavailable(u"The protected text cannot be read for now. " +
                                SystemErrorText(std::error_code(static_cast<int>(error), std::system_category())));
  }
  return FromUtf8(out.bytes());
}

bool UserTextProtector::IsProtected(std::u16string_view stored) {
  return stored.starts_with(kMarker) || stored.starts_with(kPosixMarker);
}

}  // namespace quillora
