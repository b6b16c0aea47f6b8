// What keeps a secret out of the clear in the files the program writes: a
// protected text form that only the same user can read back.
#pragma once

#include <string>
#include <string_view>

#include "platform/error/UserFacingError.h"

namespace quillora {

// What Unprotect throws when no value can be unprotected for now: the key (or
// the system's protection) is there but cannot be used, whatever the value.
class ProtectionUnavailable : public UserFacingError {
 public:
  using UserFacingError::UserFacingError;
};

class TextProtector {
 public:
  virtual ~TextProtector() = default;

  // An empty text stays empty; anything else comes back in protected form.
  // Throws UserFacingError when the text cannot be protected.
  virtual std::u16string Protect(std::u16string_view plain) const = 0;

  // A value in protected form is unprotected, and reads as empty when it can
  // never be (another user's key, another machine, tampered). Any other value
  // is a plain one and comes back unchanged. Throws ProtectionUnavailable,
  // naming what failed and why, when it cannot be unprotected for now (the key
  // is there but cannot be read or used): the stored value must then be kept.
  virtual std::u16string Unprotect(std::u16string_view stored) const = 0;
};

}  // namespace quillora
