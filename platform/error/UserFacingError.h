// The program's failures: an exception that carries the text the user is shown.
#pragma once

#include <stdexcept>
#include <string>

#include "platform/codepage/Utf.h"

namespace quillora {

class UserFacingError : public std::runtime_error {
 public:
  explicit UserFacingError(std::u16string message)
      : std::runtime_error(ToUtf8(message)), message_(std::move(message)) {}

  const std::u16string& message() const noexcept { return message_; }

 private:
  std::u16string message_;
};

// The standard error box ends a message with a full stop when its last
// character sorts after "." (a letter, a digit, a CJK character...).
inline std::u16string WithFullStop(std::u16string message) {
  if (!message.empty() && message.back() > u'.') message.push_back(u'.');
  return message;
}

}  // namespace quillora
