// A helper of scripts/test-windows-program: adds the certificate in the DER
// file given to a certificate store of the current user ("ROOT" for trusted
// authorities, "CA" for intermediate ones) in the Wine prefix it runs in, as a
// user or an administrator would. Wine asks no confirmation, as Windows would.
//
//   wine add-certificate-to-store.exe <store> <certificate.der>
#include <windows.h>
// after windows.h, which it builds on
#include <wincrypt.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: add-certificate-to-store <store> <certificate.der>\n", stderr);
    return 2;
  }
  const std::string storeName = argv[1];
  std::ifstream file(argv[2], std::ios::binary);
  const std::vector<char> der{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_A, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, storeName.c_str());
  const bool added =
      store && !der.empty() &&
      CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(der.data()),
                                       static_cast<DWORD>(der.size()), CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  if (!added) std::fprintf(stderr, "the certificate was not added: error %lu\n", GetLastError());
  if (store) CertCloseStore(store, 0);
  return added ? 0 : 1;
}
