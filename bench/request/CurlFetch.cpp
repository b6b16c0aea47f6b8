/*
 * Fetches one URL on a fresh libcurl handle, TLS 1.2 only, verified against the request's one CA
 * file, and gathers the body into a string; a set content type makes it a POST, and any failure
 * throws.
 */
#include "bench/request/CurlFetch.h"

#include <curl/curl.h>

#include <memory>
#include <stdexcept>

namespace quillora::bench {

namespace {

// Returning anything but size × count makes libcurl abort the transfer with a write error.
std::size_t Append(char* data, std::size_t size, std::size_t count, void* body) {
  static_cast<std::string*>(body)->append(data, size * count);
  return size * count;
}

struct HandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct HeaderListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

}  // namespace

std::string CurlFetch(const CurlRequest& request) {
  // A function-local static: libcurl starts once, and a failed start throws on every later call.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) throw std::runtime_error("curl_global_init");

  const std::unique_ptr<CURL, HandleDeleter> handle(curl_easy_init());
  CURL* curl = handle.get();
  std::string body;
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  // Minimum and maximum are both 1.2, so no other version is negotiated.
  curl_easy_setopt(curl, CURLOPT_SSLVERSION,
                   static_cast<long>(CURL_SSLVERSION_TLSv1_2) | static_cast<long>(CURL_SSLVERSION_MAX_TLSv1_2));
  curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
  curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
  // An HTTP status of 400 or more becomes a curl error, and so a throw.
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Append);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
  std::unique_ptr<curl_slist, HeaderListDeleter> headers;
  if (!request.contentType.empty()) {
    headers.reset(curl_slist_append(nullptr, ("Content-Type: " + request.contentType).c_str()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    // libcurl does not copy these bytes; request.body outlives the perform call.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(request.body.size()));
  }
  const CURLcode result = curl_easy_perform(curl);
  if (result != CURLE_OK) throw std::runtime_error(std::string("curl: ") + curl_easy_strerror(result));
  return body;
}

}  // namespace quillora::bench
