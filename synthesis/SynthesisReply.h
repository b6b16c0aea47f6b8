// Telling the service's error report from audio in a successful synthesis reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillora {

// What the service's error report says, e.g.
// {"err_no":502,"err_msg":"access token invalid or no longer valid",...}.
struct ServiceError {
  std::u16string errNo;   // the value of err_no as written; empty when missing
  std::u16string errMsg;  // the text of err_msg, unescaped; empty when missing

  bool operator==(const ServiceError&) const = default;
};

// A 2xx reply whose Content-Type is application/json or text/* (compared
// without regard to case, parameters ignored) is the service's error report,
// never audio: its body is read as UTF-8 and searched for err_no and err_msg;
// either is empty when the body does not have it, e.g. when it is not JSON.
// Any other reply, or one without a Content-Type (empty text), is audio: no
// value.
std::optional<ServiceError> FindServiceError(std::string_view contentType, std::string_view body);

}  // namespace quillora
