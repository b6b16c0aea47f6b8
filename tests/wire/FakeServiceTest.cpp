// The fake's TLS settings must hold on their own, or the client's refusals of
// other versions would prove nothing: a plain OpenSSL client pinned to each
// version completes the handshake with a service offering only that version.
#include "tests/support/wire/FakeService.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quillora::wire {
namespace {

// A label for test names, the fake's version setting, and the matching OpenSSL protocol constant
// that pins the client.
struct VersionCase {
  const char* label;
  TlsVersion version;
  int protocol;
};

void PrintTo(const VersionCase& c, std::ostream* out) { *out << c.label; }

class FakeServiceVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(FakeServiceVersion, HandshakesAtThatVersionAlone) {
  const VersionCase& param = GetParam();
  // Both version fields of the service get the case's version, with a trusted certificate and one
  // scripted reply.
  FakeService service({param.version, param.version, CertificateKind::Trusted}, {"HTTP/1.1 204 No Content\r\n\r\n"});

  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  ASSERT_NE(context, nullptr);
  // Security level 0, on the context and in the cipher list, lets OpenSSL offer TLS 1.1 and the
  // older ciphers it needs, which higher levels refuse.
  SSL_CTX_set_security_level(context, 0);
  SSL_CTX_set_cipher_list(context, "DEFAULT:@SECLEVEL=0");
  // With minimum and maximum pinned to one protocol, the handshake completes only if the service
  // offers exactly that version.
  SSL_CTX_set_min_proto_version(context, param.protocol);
  SSL_CTX_set_max_proto_version(context, param.protocol);
  // Verification uses the fake's own CA file, and SSL_set1_host below checks the name localhost,
  // so a completed handshake also proves the certificate chain and the host name.
  ASSERT_EQ(SSL_CTX_load_verify_locations(context, service.Trust().caFile.c_str(), nullptr), 1);
  SSL_CTX_set_verify(context, SSL_VERIFY_PEER, nullptr);

  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(service.Address().port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  SSL* ssl = SSL_new(context);
  SSL_set_fd(ssl, fd);
  SSL_set1_host(ssl, "localhost");
  EXPECT_EQ(SSL_connect(ssl), 1);
  EXPECT_EQ(SSL_version(ssl), param.protocol);
  const std::string request = "GET / HTTP/1.1\r\n\r\n";
  EXPECT_EQ(SSL_write(ssl, request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
  char reply[64] = {};
  // One read is expected to bring the whole reply; the buffer is zeroed and read one byte short,
  // so the reply ends in a null for the string compare.
  EXPECT_GT(SSL_read(ssl, reply, sizeof reply - 1), 0);
  EXPECT_STREQ(reply, "HTTP/1.1 204 No Content\r\n\r\n");

  SSL_free(ssl);
  close(fd);
  SSL_CTX_free(context);
  // The service is stopped before its record is read; it must hold exactly the one request sent.
  service.Stop();
  EXPECT_EQ(service.Requests(), std::vector<std::string>{request});
}

INSTANTIATE_TEST_SUITE_P(Versions, FakeServiceVersion,
                         ::testing::Values(VersionCase{"Tls11", TlsVersion::V1_1, TLS1_1_VERSION},
                                           VersionCase{"Tls12", TlsVersion::V1_2, TLS1_2_VERSION},
                                           VersionCase{"Tls13", TlsVersion::V1_3, TLS1_3_VERSION}),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
}  // namespace quillora::wire
