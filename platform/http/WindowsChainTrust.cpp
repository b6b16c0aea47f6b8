#include "platform/http/WindowsChainTrust.h"

#include <windows.h>
// after windows.h, which it builds on
#include <wincrypt.h>

#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <memory>
#include <string>

namespace quillora::http {

namespace {

struct CertificateFree {
  void operator()(PCCERT_CONTEXT certificate) const { CertFreeCertificateContext(certificate); }
};
struct ChainFree {
  void operator()(PCCERT_CHAIN_CONTEXT chain) const { CertFreeCertificateChain(chain); }
};
struct StoreClose {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, 0); }
};
struct StackFree {
  void operator()(STACK_OF(X509) * stack) const { sk_X509_pop_free(stack, X509_free); }
};
using Certificate = std::unique_ptr<const CERT_CONTEXT, CertificateFree>;
using Chain = std::unique_ptr<const CERT_CHAIN_CONTEXT, ChainFree>;
using Store = std::unique_ptr<void, StoreClose>;
using Stack = std::unique_ptr<STACK_OF(X509), StackFree>;

std::string Der(X509* certificate) {
  unsigned char* bytes = nullptr;
  const int length = i2d_X509(certificate, &bytes);
  if (length <= 0) return {};
  std::string der(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
  OPENSSL_free(bytes);
  return der;
}

Certificate WindowsCertificate(X509* certificate) {
  const std::string der = Der(certificate);
  return Certificate(CertCreateCertificateContext(X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                                  static_cast<DWORD>(der.size())));
}

X509* OpenSslCertificate(PCCERT_CONTEXT certificate) {
  const unsigned char* encoded = certificate->pbCertEncoded;
  return d2i_X509(nullptr, &encoded, static_cast<long>(certificate->cbCertEncoded));
}

// The chain Windows builds for the server's certificate, for server
// authentication, from what the server sent and what Windows knows or fetches.
Chain BuildChain(X509* leaf, STACK_OF(X509) * sent) {
  const Certificate target = WindowsCertificate(leaf);
  const Store extra(CertOpenStore(CERT_STORE_PROV_MEMORY, 0, 0, 0, nullptr));
  if (!target || !extra) return nullptr;
  for (int i = 0; i < sk_X509_num(sent); ++i) {
    const std::string der = Der(sk_X509_value(sent, i));
    CertAddEncodedCertificateToStore(extra.get(), X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                     static_cast<DWORD>(der.size()), CERT_STORE_ADD_USE_EXISTING, nullptr);
  }
  LPSTR serverAuthentication[] = {const_cast<LPSTR>(szOID_PKIX_KP_SERVER_AUTH)};
  CERT_CHAIN_PARA parameters{};
  parameters.cbSize = sizeof parameters;
  parameters.RequestedUsage.dwType = USAGE_MATCH_TYPE_AND;
  parameters.RequestedUsage.Usage.cUsageIdentifier = 1;
  parameters.RequestedUsage.Usage.rgpszUsageIdentifier = serverAuthentication;
  PCCERT_CHAIN_CONTEXT chain = nullptr;
  if (!CertGetCertificateChain(nullptr, target.get(), nullptr, extra.get(), &parameters, 0, nullptr, &chain)) {
    return nullptr;
  }
  return Chain(chain);
}

// Both the chain's own status and the SSL policy: the policy alone passes a
// chain that ends short of any root under Wine.
bool Trusted(PCCERT_CHAIN_CONTEXT chain, const char* host) {
  if (chain->TrustStatus.dwErrorStatus != CERT_TRUST_NO_ERROR || chain->cChain == 0) return false;
  const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, host, -1, nullptr, 0);
  if (length <= 0) return false;
  std::wstring serverName(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, host, -1, serverName.data(), length);
  SSL_EXTRA_CERT_CHAIN_POLICY_PARA ssl{};
  ssl.cbSize = sizeof ssl;
  ssl.dwAuthType = AUTHTYPE_SERVER;
  ssl.pwszServerName = serverName.data();
  CERT_CHAIN_POLICY_PARA policy{};
  policy.cbSize = sizeof policy;
  policy.pvExtraPolicyPara = &ssl;
  CERT_CHAIN_POLICY_STATUS status{};
  status.cbSize = sizeof status;
  return CertVerifyCertificateChainPolicy(CERT_CHAIN_POLICY_SSL, chain, &policy, &status) && status.dwError == 0;
}

// The certificates of Windows's chain above the server's: its root alone as
// the anchor, those between as untrusted helpers besides what the server sent.
bool SplitChain(PCCERT_CHAIN_CONTEXT chain, STACK_OF(X509) * sent, Stack& anchor, Stack& between) {
  const CERT_SIMPLE_CHAIN* simple = chain->rgpChain[0];
  if (simple->cElement < 2) return false;  // a server's own certificate is no authority
  anchor.reset(sk_X509_new_null());
  between.reset(sk_X509_new_null());
  if (!anchor || !between) return false;
  X509* root = OpenSslCertificate(simple->rgpElement[simple->cElement - 1]->pCertContext);
  if (!root || !sk_X509_push(anchor.get(), root)) {
    X509_free(root);
    return false;
  }
  for (DWORD i = 1; i + 1 < simple->cElement; ++i) {
    X509* certificate = OpenSslCertificate(simple->rgpElement[i]->pCertContext);
    if (!certificate || !sk_X509_push(between.get(), certificate)) {
      X509_free(certificate);
      return false;
    }
  }
  for (int i = 0; i < sk_X509_num(sent); ++i) {
    X509* certificate = sk_X509_value(sent, i);
    if (!X509_up_ref(certificate)) return false;
    if (!sk_X509_push(between.get(), certificate)) {
      X509_free(certificate);
      return false;
    }
  }
  return true;
}

int VerifyWithWindows(X509_STORE_CTX* store, void*) {
  X509* leaf = X509_STORE_CTX_get0_cert(store);
  STACK_OF(X509)* sent = X509_STORE_CTX_get0_untrusted(store);
  const auto* ssl = static_cast<const SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
  const char* host = ssl ? SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name) : nullptr;
  const Chain chain = leaf && host ? BuildChain(leaf, sent) : nullptr;
  Stack anchor, between;
  if (!chain || !Trusted(chain.get(), host) || !SplitChain(chain.get(), sent, anchor, between)) {
    X509_STORE_CTX_set_error(store, X509_V_ERR_CERT_UNTRUSTED);
    return 0;
  }
  X509_STORE_CTX_set0_trusted_stack(store, anchor.get());
  X509_STORE_CTX_set0_untrusted(store, between.get());
  // The anchor is the one Windows chose, self-signed or not.
  X509_VERIFY_PARAM_set_flags(X509_STORE_CTX_get0_param(store), X509_V_FLAG_PARTIAL_CHAIN);
  const int verified = X509_verify_cert(store);
  X509_STORE_CTX_set0_untrusted(store, sent);
  X509_STORE_CTX_set0_trusted_stack(store, nullptr);
  return verified;
}

}  // namespace

void TrustWindowsChainEngine(SSL_CTX* context) {
  SSL_CTX_set_cert_verify_callback(context, VerifyWithWindows, nullptr);
}

}  // namespace quillora::http
