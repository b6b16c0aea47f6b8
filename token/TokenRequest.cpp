#include "token/TokenRequest.h"

#include "platform/codepage/Utf.h"
#include "token/ReplyMasking.h"
#include "token/TokenCut.h"
#include "token/TokenRequestBody.h"

namespace quillora {

TokenRequestResult RequestToken(const http::Route& route, const http::Sender& send, std::u16string_view appId,
                                std::u16string_view secretKey, const Clock& clock) {
  const std::string request = BuildTokenRequest(route.endpoint.host, MakeBoundary(clock.Now()), appId, secretKey);
  const http::Outcome outcome = send(route, http::FixedBodyLimit(kTokenReplyLimit), request);
  const auto* reply = std::get_if<http::Reply>(&outcome);
  if (reply == nullptr) return {TokenRequestFailed{std::get<http::Failure>(outcome)}, std::nullopt};

  const std::u16string replyText = FromUtf8(reply->body);
  std::optional<std::u16string> token = CutToken(replyText);
  if (!token) return {NoTokenInReply{}, MaskReply(replyText, {})};
  std::u16string masked = MaskReply(replyText, *token);
  return {TokenFound{*std::move(token)}, std::move(masked)};
}

}  // namespace quillora
