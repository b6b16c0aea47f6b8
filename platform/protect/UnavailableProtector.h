// The user's protector when the user's key cannot even be located (an account
// without a home folder): plain values pass, and whatever needs the key fails
// with the reason, so a stored secret is kept rather than read as empty.
#pragma once

#include <string>

#include "platform/protect/TextProtector.h"

namespace quillora {

class UnavailableProtector final : public TextProtector {
 public:
  explicit UnavailableProtector(std::u16string reason);

  // Throws UserFacingError with the reason for any text but the empty one.
  std::u16string Protect(std::u16string_view plain) const override;

  // A plain value comes back unchanged; a protected one throws
  // ProtectionUnavailable with the reason.
  std::u16string Unprotect(std::u16string_view stored) const override;

 private:
  std::u16string reason_;
};

}  // namespace quillora
