// The protected text form of a secret: a marker that no plain token or secret
// has, then base64 of the protected bytes.
//
// The form is "QPROT1:" followed by base64 (no line breaks) of a 12-byte nonce,
// the AES-256-GCM ciphertext of the text's UTF-8 and the 16-byte tag. Every
// value gets a fresh nonce, so protecting one text twice gives two forms. The
// key is 32 random bytes in a per-user key file. A 300-character Chinese text
// takes about 1250 characters in this form.
//
// On Windows the form is "QDPAPI1:" followed by base64 of the DPAPI blob
// (CryptProtectData for the current user, no UI) of the text's UTF-8; about
// 1600 characters for that text. No key file is made: its path is the DPAPI
// entropy, so a value protected under another path reads as empty there too.
// A value in the other systems' form is protected but cannot be unprotected.
// Only a value tampered with or sealed under another user's key reads as
// empty; any other failure of DPAPI throws, as an unusable key file does here.
#pragma once

#include <filesystem>

#include "platform/protect/TextProtector.h"

namespace quillora {

class UserTextProtector final : public TextProtector {
 public:
  // keyFile: the per-user key, created on first use (0600, in a 0700 folder).
  explicit UserTextProtector(std::filesystem::path keyFile);

  // Creates the key file when there is none; throws UserFacingError when it can
  // be neither read nor created.
  std::u16string Protect(std::u16string_view plain) const override;

  // Never creates the key file; no key file reads a protected value as empty.
  std::u16string Unprotect(std::u16string_view stored) const override;

  static bool IsProtected(std::u16string_view stored);

 private:
  std::filesystem::path keyFile_;
};

}  // namespace quillora
