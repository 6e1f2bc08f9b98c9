/*
 * Generates a throwaway certificate authority and one server certificate signed by it, using
 * OpenSSL, and writes both certificates and the server's private key as PEM files. Keys and
 * certificates are held in unique_ptrs with OpenSSL deleters, so each early return frees them. The
 * CA is self-signed with certificate-signing key usage; the server certificate names the CA as
 * issuer, carries serverAuth and subject alternative names built from the options, and is signed
 * with the CA key.
 */
#include "tests/support/TestCertificates.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>

namespace {

struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct CertDeleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
using Cert = std::unique_ptr<X509, CertDeleter>;

// Each call makes a new elliptic-curve key on the P-256 curve; a null result means generation
// failed.
Key newKey() {
    return Key(EVP_EC_gen("P-256"));
}

// The context names the issuer and subject, which issuer-dependent and "hash" key-identifier
// extensions need; with no config database the value cannot refer to config sections. The
// extension is appended last and then freed, since X509_add_ext stores its own copy.
bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    if (extension == nullptr) {
        return false;
    }
    bool ok = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

// Validity offsets are days from now: notBeforeDays -1 and notAfterDays 30 give a window from
// 86400 seconds ago to 2592000 seconds ahead. Version value 2 means an X.509 v3 certificate. The
// issuer is left for the caller to set, and the certificate is not signed here.
Cert newCertificate(EVP_PKEY* key, const char* commonName, long serial, long notBeforeDays,
                    long notAfterDays) {
    Cert cert(X509_new());
    if (!cert) {
        return nullptr;
    }
    X509_NAME* name = X509_get_subject_name(cert.get());
    bool ok = X509_set_version(cert.get(), 2) == 1 &&
              ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial) == 1 &&
              X509_gmtime_adj(X509_getm_notBefore(cert.get()), notBeforeDays * 86400) != nullptr &&
              X509_gmtime_adj(X509_getm_notAfter(cert.get()), notAfterDays * 86400) != nullptr &&
              X509_set_pubkey(cert.get(), key) == 1 &&
              X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                         reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                                         0) == 1;
    // On failure the unique_ptr frees the half-built certificate.
    return ok ? std::move(cert) : nullptr;
}

// Writes the certificate when one is given and otherwise the key, unencrypted; fclose is checked
// too, so a failed final flush also returns false.
bool writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    bool ok = cert != nullptr
                  ? PEM_write_X509(file, cert) == 1
                  : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    return std::fclose(file) == 0 && ok;
}

} // namespace

bool TestCertificates::create(const std::filesystem::path& folder, const Options& options,
                              TestCertificates& out) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return false;
    }
    Key caKey = newKey();
    Key serverKey = newKey();
    if (!caKey || !serverKey) {
        return false;
    }
    Cert ca = newCertificate(caKey.get(), "Orvella Test CA", 1, -1, 30);
    if (!ca || X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get())) != 1 ||
        !addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE") ||
        !addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
        !addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash") ||
        X509_sign(ca.get(), caKey.get(), EVP_sha256()) == 0) {
        return false;
    }

    // The first DNS name, or "server" when there is none, becomes the common name; the pointer
    // stays valid because options outlives the certificate's construction.
    const char* commonName = options.dnsNames.empty() ? "server" : options.dnsNames[0].c_str();
    // An expired certificate was valid from ten days ago until one day ago.
    Cert server = options.expired ? newCertificate(serverKey.get(), commonName, 2, -10, -1)
                                  : newCertificate(serverKey.get(), commonName, 2, -1, 30);
    std::string altNames;
    for (const std::string& dns : options.dnsNames) {
        altNames += (altNames.empty() ? "DNS:" : ",DNS:") + dns;
    }
    for (const std::string& ip : options.ipAddresses) {
        altNames += (altNames.empty() ? "IP:" : ",IP:") + ip;
    }
    if (!server || X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get())) != 1 ||
        !addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth") ||
        (!altNames.empty() &&
         !addExtension(server.get(), ca.get(), NID_subject_alt_name, altNames)) ||
        X509_sign(server.get(), caKey.get(), EVP_sha256()) == 0) {
        return false;
    }

    // The paths are set before writing, so on a write failure out holds paths whose files may be
    // missing or incomplete.
    out.caFile = folder / "ca.pem";
    out.certificateFile = folder / "server.pem";
    out.keyFile = folder / "server-key.pem";
    return writePem(out.caFile, ca.get(), nullptr) &&
           writePem(out.certificateFile, server.get(), nullptr) &&
           writePem(out.keyFile, nullptr, serverKey.get());
}
