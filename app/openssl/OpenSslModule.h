// The program's OpenSSL code, the HTTP client and the user's protector, lives
// in a module beside the program and is loaded when a request or a secret
// first needs it: linked in, OpenSSL's libraries would cost every start about
// 2 ms of loading, most of it for a window that sends nothing yet.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/http/HttpClient.h"
#include "platform/protect/TextProtector.h"

namespace quillora {

struct OpenSslModule {
  // http::Client::Send on a client of its own.
  http::Outcome (*send)(const http::Endpoint& endpoint, const http::TlsSettings& tls, const http::Timeouts& timeouts,
                        std::size_t maxBody, std::string_view request);
  // A UserTextProtector on the given key file.
  std::unique_ptr<TextProtector> (*makeProtector)(const std::filesystem::path& keyFile);
};

// The name the module exports its table under, as a function returning it.
inline constexpr char kOpenSslModuleEntry[] = "quillora_openssl_module";

}  // namespace quillora
