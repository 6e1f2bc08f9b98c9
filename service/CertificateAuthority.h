#pragma once

#include <filesystem>
#include <memory>
#include <string>

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace service {

// The service's development certificate authority and its server certificate for the
// four service hosts. Both are made on first start and kept in the data folder; the
// server certificate is remade when it no longer covers the domain or has expired.
class CertificateAuthority {
public:
    ~CertificateAuthority();
    CertificateAuthority(const CertificateAuthority&) = delete;
    CertificateAuthority& operator=(const CertificateAuthority&) = delete;

    // Null with `error` set when the files cannot be read or made.
    static std::unique_ptr<CertificateAuthority>
    open(const std::filesystem::path& folder, const std::string& domain, std::string& error);

    const std::filesystem::path& caFile() const { return caPath; }
    X509* serverCertificate() const { return serverCert; }
    EVP_PKEY* serverKey() const { return serverPrivateKey; }

private:
    CertificateAuthority() = default;

    std::filesystem::path caPath;
    X509* caCert = nullptr;
    EVP_PKEY* caKey = nullptr;
    X509* serverCert = nullptr;
    EVP_PKEY* serverPrivateKey = nullptr;
};

} // namespace service
