// The module's side: the table of what it offers.
#include "app/openssl/OpenSslModule.h"
#include "platform/protect/UserTextProtector.h"

namespace {

quillora::http::Outcome Send(const quillora::http::Endpoint& endpoint, const quillora::http::TlsSettings& tls,
                             const quillora::http::Timeouts& timeouts, std::size_t maxBody,
                             std::string_view request) {
  return quillora::http::Client(endpoint, tls, timeouts, maxBody).Send(request);
}

std::unique_ptr<quillora::TextProtector> MakeProtector(const std::filesystem::path& keyFile) {
  return std::make_unique<quillora::UserTextProtector>(keyFile);
}

constexpr quillora::OpenSslModule kModule{&Send, &MakeProtector};

}  // namespace

#ifdef _WIN32
#define QUILLORA_MODULE_EXPORT __declspec(dllexport)
#else
#define QUILLORA_MODULE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" QUILLORA_MODULE_EXPORT const quillora::OpenSslModule* quillora_openssl_module() { return &kModule; }
