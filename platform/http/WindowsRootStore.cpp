#include "platform/http/WindowsRootStore.h"

#include <windows.h>
#include <wincrypt.h>

#include <openssl/x509.h>

namespace quillora::http {

bool AddWindowsRootStore(SSL_CTX* context) {
  const HCERTSTORE store = CertOpenSystemStoreW(0, L"ROOT");
  if (!store) return false;
  X509_STORE* trust = SSL_CTX_get_cert_store(context);
  for (PCCERT_CONTEXT certificate = CertEnumCertificatesInStore(store, nullptr); certificate;
       certificate = CertEnumCertificatesInStore(store, certificate)) {
    const unsigned char* encoded = certificate->pbCertEncoded;
    if (X509* parsed = d2i_X509(nullptr, &encoded, static_cast<long>(certificate->cbCertEncoded))) {
      // A certificate the store holds twice is already trusted: not an error.
      X509_STORE_add_cert(trust, parsed);
      X509_free(parsed);
    }
  }
  CertCloseStore(store, 0);
  return true;
}

}  // namespace quillora::http
