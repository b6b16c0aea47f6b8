// The protected text form of a secret: a marker that no plain token or secret
// has, then base64 of the protected bytes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace quillora {

class TextProtector {
 public:
  // keyFile: the per-user key, created on first use (0600, in a 0700 folder).
  explicit TextProtector(std::filesystem::path keyFile);

  // The key file of the user running the program.
  static std::filesystem::path UserKeyFile();

  // An empty text stays empty; anything else comes back in protected form.
  std::u16string Protect(std::u16string_view plain) const;

  // A value in protected form is unprotected, and reads as empty when that
  // fails (another user's key, another machine, tampered). Any other value is
  // a plain one and comes back unchanged.
  std::u16string Unprotect(std::u16string_view stored) const;

  static bool IsProtected(std::u16string_view stored);

 private:
  std::filesystem::path keyFile_;
};

}  // namespace quillora
