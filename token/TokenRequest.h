// One token request to the OAuth endpoint: the client-credentials grant sent,
// the token cut from the reply and the reply masked for the log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/clock/Clock.h"
#include "platform/http/Sender.h"

namespace quillora {

// The reply held "access_token"; the token cut from it may be empty.
struct TokenFound {
  std::u16string token;
};

// The reply held no "access_token".
struct NoTokenInReply {};

// The request failed or its status was not 2xx.
struct TokenRequestFailed {
  http::Failure failure;
};

struct TokenRequestResult {
  std::variant<TokenFound, NoTokenInReply, TokenRequestFailed> outcome;
  // The reply with its secrets starred, for the log; none after a failure.
  std::optional<std::u16string> maskedReply;
};

// Token replies are at most this long.
inline constexpr std::size_t kTokenReplyLimit = 1u << 20;

// Posts the credentials, unchanged, in a form whose boundary is taken from the
// clock.
TokenRequestResult RequestToken(const http::Route& route, const http::Sender& send, std::u16string_view appId,
                                std::u16string_view secretKey, const Clock& clock);

}  // namespace quillora
