#include "platform/http/TlsContexts.h"

#include <openssl/ssl.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

#ifdef _WIN32
#include "platform/http/WindowsChainTrust.h"
#endif

namespace quillora::http {
namespace {

namespace asio = boost::asio;
using boost::system::error_code;

std::optional<Failure> Configure(asio::ssl::context& context, const TlsSettings& tls) {
  SSL_CTX* native = context.native_handle();
  if (SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_max_proto_version(native, TLS1_2_VERSION) != 1)
    return Failure{FailureKind::Tls, 0, "TLS 1.2 is not available"};
  // No session is ever resumed, so the server need not make a ticket for one.
  SSL_CTX_set_options(native, SSL_OP_NO_TICKET);
  error_code error;
  if (tls.caFile.empty()) {
#ifdef _WIN32
    // Windows judges the server's chain, not OpenSSL against its default
    // paths, folders on the system drive that any user could create and fill.
    TrustWindowsChainEngine(native);
#else
    context.set_default_verify_paths(error);
#endif
  } else
    context.load_verify_file(tls.caFile.string(), error);
  if (!error) context.set_verify_mode(asio::ssl::verify_peer, error);
  if (error) return Failure{FailureKind::Tls, 0, error.message()};
  return std::nullopt;
}

}  // namespace

std::variant<asio::ssl::context*, Failure> ClientTlsContext(const TlsSettings& tls) {
  static std::mutex mutex;
  static std::map<std::filesystem::path, std::unique_ptr<asio::ssl::context>> contexts;
  const std::lock_guard lock(mutex);
  if (const auto kept = contexts.find(tls.caFile); kept != contexts.end()) return kept->second.get();
  auto context = std::make_unique<asio::ssl::context>(asio::ssl::context::tls_client);
  if (auto failure = Configure(*context, tls)) return *std::move(failure);
  return contexts.emplace(tls.caFile, std::move(context)).first->second.get();
}

}  // namespace quillora::http
