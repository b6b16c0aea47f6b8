#include "platform/protect/UserTextProtector.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <optional>

#include "platform/codepage/Utf.h"
#include "platform/error/UserFacingError.h"
#include "platform/protect/KeyFile.h"
#include "platform/text/Ascii.h"

namespace quillora {

namespace {

constexpr std::u16string_view kMarker = u"QPROT1:";
constexpr int kNonceLength = 12;
constexpr int kTagLength = 16;

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherContext NewContext() { return CipherContext(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free); }

unsigned char* Bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }
const unsigned char* Bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

[[noreturn]] void ThrowCannotProtect() { throw UserFacingError(u"The text cannot be protected"); }

// nonce, ciphertext, tag
std::string Seal(const protect::Key& key, std::string_view plain) {
  std::string sealed(kNonceLength + plain.size() + kTagLength, '\0');
  unsigned char* nonce = Bytes(sealed);
  unsigned char* cipher = nonce + kNonceLength;
  if (RAND_bytes(nonce, kNonceLength) != 1) ThrowCannotProtect();
  const CipherContext context = NewContext();
  int written = 0;
  int finalWritten = 0;
  if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_EncryptUpdate(context.get(), cipher, &written, Bytes(plain), static_cast<int>(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(context.get(), cipher + written, &finalWritten) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kTagLength, cipher + plain.size()) != 1) {
    ThrowCannotProtect();
  }
  return sealed;
}

std::optional<std::string> Open(const protect::Key& key, std::string& sealed) {
  if (sealed.size() < kNonceLength + kTagLength) return std::nullopt;
  const std::size_t cipherLength = sealed.size() - kNonceLength - kTagLength;
  unsigned char* nonce = Bytes(sealed);
  unsigned char* cipher = nonce + kNonceLength;
  unsigned char* tag = cipher + cipherLength;
  std::string plain(cipherLength, '\0');
  const CipherContext context = NewContext();
  int written = 0;
  int finalWritten = 0;
  if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce) != 1 ||
      EVP_DecryptUpdate(context.get(), Bytes(plain), &written, cipher, static_cast<int>(cipherLength)) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagLength, tag) != 1 ||
      EVP_DecryptFinal_ex(context.get(), Bytes(plain) + written, &finalWritten) != 1) {
    return std::nullopt;
  }
  return plain;
}

std::u16string ToBase64(std::string_view bytes) {
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(Bytes(text), Bytes(bytes), static_cast<int>(bytes.size()));
  return std::u16string(text.begin(), text.begin() + length);
}

bool IsBase64Digit(char16_t unit) { return IsAsciiAlphanumeric(unit) || unit == u'+' || unit == u'/'; }

// Strict: whole groups of four, padding only at the end. EVP_DecodeBlock on its
// own would skip blanks and count the padding as bytes.
std::optional<std::string> FromBase64(std::u16string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  std::size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == u'=') ++padding;
  std::string ascii;
  ascii.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i < text.size() - padding && !IsBase64Digit(text[i])) return std::nullopt;
    ascii.push_back(static_cast<char>(text[i]));
  }
  std::string bytes(text.size() / 4 * 3, '\0');
  const int length = EVP_DecodeBlock(Bytes(bytes), Bytes(ascii), static_cast<int>(ascii.size()));
  if (length < 0) return std::nullopt;
  bytes.resize(static_cast<std::size_t>(length) - padding);
  return bytes;
}

}  // namespace

UserTextProtector::UserTextProtector(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

std::u16string UserTextProtector::Protect(std::u16string_view plain) const {
  if (plain.empty()) return {};
  const protect::Key key = protect::ReadOrCreateKey(keyFile_);
  return std::u16string(kMarker) + ToBase64(Seal(key, ToUtf8(plain)));
}

std::u16string UserTextProtector::Unprotect(std::u16string_view stored) const {
  if (!IsProtected(stored)) return std::u16string(stored);
  std::optional<std::string> sealed = FromBase64(stored.substr(kMarker.size()));
  if (!sealed) return {};
  // No key at all: the value was protected under someone else's. A key that
  // is there but cannot be used throws, so that the value is kept.
  std::optional<protect::Key> key;
  try {
    key = protect::ReadKey(keyFile_);
  } catch (const UserFacingError& error) {
    throw ProtectionUnavailable(error.message());
  }
  if (!key) return {};
  const std::optional<std::string> plain = Open(*key, *sealed);
  return plain ? FromUtf8(*plain) : std::u16string();
}

bool UserTextProtector::IsProtected(std::u16string_view stored) { return stored.starts_with(kMarker); }

}  // namespace quillora
