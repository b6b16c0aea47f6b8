// A throw-away certificate authority made at test time: its certificate in a
// temporary folder for the client to trust, and leaf certificates of each kind
// for the fake service. No key is ever committed.
#pragma once

#include <openssl/types.h>

#include <filesystem>
#include <memory>

namespace quillora::wire {

enum class CertificateKind {
  Trusted,          // issued by the test CA for localhost and 127.0.0.1
  WrongName,        // issued by the test CA for another name
  SelfSigned,       // for localhost, but signed by its own key
  Expired,          // issued by the test CA for localhost, validity over
  Wildcard,         // issued by the test CA for *.example.com
  PartialWildcard,  // issued by the test CA for f*.example.com
};

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const;
};
struct CertificateDeleter {
  void operator()(X509* certificate) const;
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using CertificatePtr = std::unique_ptr<X509, CertificateDeleter>;

struct LeafCertificate {
  KeyPtr key;
  CertificatePtr certificate;
};

class TestPki {
 public:
  // One authority for the whole test program; made on first use.
  static const TestPki& Shared();

  TestPki();
  ~TestPki();
  TestPki(const TestPki&) = delete;
  TestPki& operator=(const TestPki&) = delete;

  // The authority's certificate as a PEM file.
  const std::filesystem::path& CaFile() const { return caFile_; }

  LeafCertificate MakeLeaf(CertificateKind kind) const;

 private:
  std::filesystem::path folder_;
  std::filesystem::path caFile_;
  KeyPtr caKey_;
  CertificatePtr caCertificate_;
};

}  // namespace quillora::wire
