#include "platform/protect/UnavailableProtector.h"

#include "platform/error/UserFacingError.h"
#include "platform/protect/UserTextProtector.h"

namespace quillora {

UnavailableProtector::UnavailableProtector(std::u16string reason) : reason_(std::move(reason)) {}

std::u16string UnavailableProtector::Protect(std::u16string_view plain) const {
  if (plain.empty()) return {};
  throw UserFacingError(reason_);
}

std::u16string UnavailableProtector::Unprotect(std::u16string_view stored) const {
  if (!UserTextProtector::IsProtected(stored)) return std::u16string(stored);
  throw ProtectionUnavailable(reason_);
}

}  // namespace quillora
