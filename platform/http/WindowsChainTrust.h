// On Windows the system decides which servers are trusted: its chain engine
// knows the authorities of the certificate stores, the ones switched off or
// distrusted, what each may vouch for, and fetches the roots Windows keeps out
// of the store until they are needed.
#pragma once

#include <openssl/ssl.h>

namespace quillora::http {

// Every handshake of the context builds the server's chain with
// CertGetCertificateChain (the certificates the server sent as the extra
// store) and goes on only when the chain is trusted for server
// authentication and CertVerifyCertificateChainPolicy with
// CERT_CHAIN_POLICY_SSL passes for the host name sent by SNI. OpenSSL then
// checks the chain Windows chose, anchored at its root, as it checks any peer:
// the host as set on the connection, the purpose, the signatures.
void TrustWindowsChainEngine(SSL_CTX* context);

}  // namespace quillora::http
