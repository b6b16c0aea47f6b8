// The baseline of the request benchmark: libcurl with the TLS settings of the
// program's client (TLS 1.2 only, peer and host name verified against one CA
// file), a fresh handle per request as the program makes a fresh client.
#pragma once

#include <filesystem>
#include <string>

namespace quillora::bench {

struct CurlRequest {
  std::string url;
  std::filesystem::path caFile;
  // A POST of these bytes under this type when set; a GET otherwise.
  std::string contentType;
  std::string body;
};

// The reply body; throws std::runtime_error on any failure.
std::string CurlFetch(const CurlRequest& request);

}  // namespace quillora::bench
