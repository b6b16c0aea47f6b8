/*
 * Builds a throwaway certificate authority once per process. It holds a P-256 key and a
 * self-signed CA certificate valid from one day ago for thirty days, with a PEM copy in a fresh
 * temporary folder that is removed on destruction. MakeLeaf issues a new key and certificate on
 * each call, signed by that CA or by itself, with names and validity chosen by the kind. Each
 * OpenSSL step is checked, and a failure throws runtime_error naming the step.
 */
#include "tests/support/pki/TestPki.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <stdlib.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace quillora::wire {
namespace {

constexpr long kDay = 24 * 60 * 60;

void Check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string("test PKI: ") + what);
}

KeyPtr MakeKey() {
  KeyPtr key(EVP_EC_gen("P-256"));
  Check(key != nullptr, "key generation");
  return key;
}

void SetName(X509_NAME* name, const char* commonName) {
  // The two -1 arguments take the length from the terminator and append the entry at the end of
  // the name.
  Check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                   0) == 1,
        "subject name");
}

void AddExtension(X509* certificate, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  // The issuer slot gives derived extensions the signing certificate; the subject slot is the
  // certificate itself, whose public key the subject key identifier hashes.
  X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  Check(extension != nullptr, "extension");
  const bool added = X509_add_ext(certificate, extension, -1) == 1;
  // X509_add_ext stores a copy, so the built extension is freed here whether or not it was added.
  X509_EXTENSION_free(extension);
  Check(added, "extension");
}

struct Validity {
  long fromSeconds;  // relative to now
  long toSeconds;
};

// `issuer` and `issuerKey` null: the certificate signs itself.
CertificatePtr MakeCertificate(EVP_PKEY* key, const char* commonName, const char* subjectAltName, Validity validity,
                               X509* issuer, EVP_PKEY* issuerKey, bool authority) {
  // Shared by every certificate and atomic, so serials stay distinct within the process even
  // across threads.
  static std::atomic<long> serial = 1;
  CertificatePtr certificate(X509_new());
  Check(certificate != nullptr, "certificate");
  X509* raw = certificate.get();
  Check(X509_set_version(raw, 2) == 1, "version");
  Check(ASN1_INTEGER_set(X509_get_serialNumber(raw), serial++) == 1, "serial");
  // X509_gmtime_adj sets each bound to the current time plus the offset in seconds; for example,
  // -kDay starts the validity one day back.
  Check(X509_gmtime_adj(X509_getm_notBefore(raw), validity.fromSeconds) != nullptr, "validity");
  Check(X509_gmtime_adj(X509_getm_notAfter(raw), validity.toSeconds) != nullptr, "validity");
  // Must come before the subject key identifier extension below, which is computed from this key.
  Check(X509_set_pubkey(raw, key) == 1, "public key");
  SetName(X509_get_subject_name(raw), commonName);
  // Without an issuer, the certificate names itself as issuer and is signed below with its own
  // key.
  X509* signer = issuer != nullptr ? issuer : raw;
  Check(X509_set_issuer_name(raw, X509_get_subject_name(signer)) == 1, "issuer");
  if (authority) {
    // A CA gets CA:TRUE and the right to sign certificates and CRLs; a leaf gets CA:FALSE plus the
    // subject alternative names that name checks read.
    AddExtension(raw, signer, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(raw, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    AddExtension(raw, signer, NID_basic_constraints, "critical,CA:FALSE");
    AddExtension(raw, signer, NID_subject_alt_name, subjectAltName);
  }
  AddExtension(raw, signer, NID_subject_key_identifier, "hash");
  Check(X509_sign(raw, issuerKey != nullptr ? issuerKey : key, EVP_sha256()) > 0, "signature");
  return certificate;
}

constexpr const char* kLocalNames = "DNS:localhost,IP:127.0.0.1";

}  // namespace

void KeyDeleter::operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
void CertificateDeleter::operator()(X509* certificate) const { X509_free(certificate); }

const TestPki& TestPki::Shared() {
  static const TestPki pki;
  return pki;
}

TestPki::TestPki() {
  // mkdtemp rewrites the trailing XXXXXX in place, so the path is held in a mutable string.
  std::string folder = (std::filesystem::temp_directory_path() / "quillora-pki-XXXXXX").string();
  Check(mkdtemp(folder.data()) != nullptr, "temporary folder");
  folder_ = folder;
  caFile_ = folder_ / "ca.pem";
  caKey_ = MakeKey();
  caCertificate_ =
      MakeCertificate(caKey_.get(), "Quillora Test CA", nullptr, {-kDay, 30 * kDay}, nullptr, nullptr, true);
  BIO* file = BIO_new_file(caFile_.c_str(), "w");
  Check(file != nullptr, "CA file");
  const bool written = PEM_write_bio_X509(file, caCertificate_.get()) == 1;
  // The BIO is freed before the check, so a failed write does not leak it.
  BIO_free(file);
  Check(written, "CA file");
}

TestPki::~TestPki() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

LeafCertificate TestPki::MakeLeaf(CertificateKind kind) const {
  KeyPtr key = MakeKey();
  // Leaf certificates run from one day ago to one day ahead; Expired instead runs from three days
  // ago to one day ago.
  const Validity current{-kDay, kDay};
  X509* ca = caCertificate_.get();
  EVP_PKEY* caKey = caKey_.get();
  CertificatePtr certificate;
  switch (kind) {
    case CertificateKind::Trusted:
      certificate = MakeCertificate(key.get(), "localhost", kLocalNames, current, ca, caKey, false);
      break;
    case CertificateKind::WrongName:
      certificate = MakeCertificate(key.get(), "other.example", "DNS:other.example", current, ca, caKey, false);
      break;
    case CertificateKind::SelfSigned:
      certificate = MakeCertificate(key.get(), "localhost", kLocalNames, current, nullptr, nullptr, false);
      break;
    case CertificateKind::Expired:
      certificate = MakeCertificate(key.get(), "localhost", kLocalNames, {-3 * kDay, -kDay}, ca, caKey, false);
      break;
    case CertificateKind::Wildcard:
      certificate = MakeCertificate(key.get(), "*.example.com", "DNS:*.example.com", current, ca, caKey, false);
      break;
    case CertificateKind::PartialWildcard:
      certificate = MakeCertificate(key.get(), "f*.example.com", "DNS:f*.example.com", current, ca, caKey, false);
      break;
  }
  return {std::move(key), std::move(certificate)};
}

}  // namespace quillora::wire
