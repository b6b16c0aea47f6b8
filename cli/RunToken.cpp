/*
 * Picks the run's token in order: the given one, then a nonempty cached one, then one requested
 * with the stored credentials and then cached. Anything that stops the run returns as NoRunToken
 * with an exit status and a message. A cache that cannot be read or written is only passed to
 * warn, and the run goes on.
 */
#include "cli/RunToken.h"

#include "platform/error/UserFacingError.h"
#include "settings/Credentials.h"
#include "token/TokenCache.h"
#include "token/TokenRequest.h"

namespace quillora {

namespace {

// Widens each byte to one UTF-16 unit, which keeps ASCII text such as status numbers and failure
// details as it is.
std::u16string Ascii(const std::string& text) { return {text.begin(), text.end()}; }

std::optional<std::u16string> CachedToken(const TokenSources& sources,
                                          const std::function<void(const std::u16string&)>& warn) {
  // A cache that throws is reported and treated like no cache, so the credentials are tried next.
  // An empty cached token is skipped the same way.
  try {
    std::optional<std::u16string> token = LoadTokenCache(sources.programFolder, *sources.clock, *sources.protector);
    if (token && !token->empty()) return token;
  } catch (const UserFacingError& error) {
    warn(error.message());
  }
  return std::nullopt;
}

NoRunToken NoCredentials(const TokenSources& sources, const std::u16string& why) {
  return {ExitStatus::NoToken, why + u": 没有token, 也没有凭据. 请用 --token 给出token, 或在 " +
                                   ConfigFilePath(sources.programFolder).u16string() +
                                   u" 的 [参数] 一节写入 AppID 和 SecretKey."};
}

NoRunToken RequestFailed(const http::Failure& failure) {
  std::u16string message = u"获取token出错";
  // An HTTP status means the service answered and refused, so it maps to ServiceRefused. Any other
  // failure is NetworkFailed, with its detail appended when there is one.
  if (failure.kind == http::FailureKind::Status) {
    return {ExitStatus::ServiceRefused, message + u": HTTP " + Ascii(std::to_string(failure.status))};
  }
  if (!failure.detail.empty()) message += u": " + Ascii(failure.detail);
  return {ExitStatus::NetworkFailed, message};
}

}  // namespace

std::variant<std::u16string, NoRunToken> RunToken(const std::optional<std::u16string>& given,
                                                  const TokenSources& sources,
                                                  const std::function<void(const std::u16string&)>& warn) {
  if (given) return *given;
  if (std::optional<std::u16string> cached = CachedToken(sources, warn)) return *std::move(cached);

  std::optional<Credentials> credentials = LoadCredentials(sources.programFolder, *sources.protector);
  if (!credentials) return NoCredentials(sources, u"没有 Config.ini");
  if (credentials->unreadFile) return NoCredentials(sources, *credentials->unreadFile);
  if (credentials->unreadSecret) return NoCredentials(sources, credentials->unreadSecret->reason);
  if (credentials->appId.empty() || credentials->secretKey.empty()) {
    return NoCredentials(sources, u"Config.ini 中 AppID 或 SecretKey 为空");
  }

  const TokenRequestResult result =
      RequestToken(sources.tokenRoute, sources.send, credentials->appId, credentials->secretKey, *sources.clock);
  if (const auto* failed = std::get_if<TokenRequestFailed>(&result.outcome)) return RequestFailed(failed->failure);
  const auto* found = std::get_if<TokenFound>(&result.outcome);
  // Success with no token, or with an empty one, counts as a refusal, and the masked reply is
  // appended when present.
  if (found == nullptr || found->token.empty()) {
    return NoRunToken{ExitStatus::ServiceRefused, u"取得的token为空: " + result.maskedReply.value_or(u"")};
  }
  // A failed save only warns: the token just obtained is still returned for this run.
  try {
    SaveTokenCache(sources.programFolder, found->token, *sources.clock, *sources.protector);
  } catch (const UserFacingError& error) {
    warn(error.message());
  }
  return found->token;
}

}  // namespace quillora
