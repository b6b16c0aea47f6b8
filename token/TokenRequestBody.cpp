#include "token/TokenRequestBody.h"

#include <cstddef>

#include "platform/http/ClientHeaders.h"
#include "token/QuotedPrintable.h"

namespace quillora {

namespace {

void AppendPart(std::string& body, std::string_view boundary, std::string_view field, std::u16string_view value) {
  body += "--";
  body += boundary;
  body += "\r\nContent-Disposition: form-data; name=\"";
  body += field;
  body +=
      "\"\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Transfer-Encoding: quoted-printable\r\n"
      "\r\n";
  body += QuotedPrintable(value);
}

void AppendZeroPadded(std::string& out, int value, std::size_t width) {
  const std::string digits = std::to_string(value);
  if (digits.size() < width) out.append(width - digits.size(), '0');
  out += digits;
}

}  // namespace

std::string MakeBoundary(const LocalDateTime& now) {
  std::string boundary = "--------";
  for (const int field : {now.month, now.day, now.year % 100, now.hour, now.minute, now.second}) {
    AppendZeroPadded(boundary, field, 2);
  }
  AppendZeroPadded(boundary, now.millisecond, 3);
  return boundary;
}

std::string BuildTokenRequest(std::string_view host, std::string_view boundary, std::u16string_view appId,
                              std::u16string_view secretKey) {
  std::string body;
  AppendPart(body, boundary, "grant_type", u"client_credentials");
  AppendPart(body, boundary, "client_id", appId);
  AppendPart(body, boundary, "client_secret", secretKey);
  body += "--";
  body += boundary;
  body += "--\r\n";

  std::string request =
      "POST /oauth/2.0/token HTTP/1.0\r\n"
      "Connection: keep-alive\r\n"
      "Content-Type: multipart/form-data; boundary=";
  request += boundary;
  request += "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  return request + http::ClosingHeaderLines(host) + body;
}

}  // namespace quillora
