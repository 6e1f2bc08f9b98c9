/*
 * Keeps a development certificate authority and a server certificate for the www host in a folder,
 * reusing the stored ones while they still fit and making new ones otherwise. open first loads or
 * creates the CA key and its self-signed certificate, then loads or creates a server key and a
 * certificate signed by that CA for the domain's hosts. The helpers in the anonymous namespace
 * make keys, serials, extensions and certificates, and read and write PEM files. The object owns
 * the four OpenSSL objects and frees them when it is destroyed.
 */
#include "service/CertificateAuthority.h"

#include <cstdio>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sys/stat.h>
#include <vector>

namespace service {

namespace {

// Takes the oldest queued OpenSSL error, or the default text when the queue is empty, and prefixes
// it with what failed.
std::string lastError(const std::string& what) {
    unsigned long code = ERR_get_error();
    char text[256] = "unknown error";
    if (code != 0) {
        ERR_error_string_n(code, text, sizeof text);
    }
    return what + ": " + text;
}

EVP_PKEY* makeKey() {
    // Makes a new EC key on the P-256 curve, or returns null on failure.
    return EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
}

bool addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    // The context carries issuer and subject, so value forms such as "hash" and "keyid:always" can
    // be computed from their keys. No config database is used.
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    if (!extension) {
        return false;
    }
    bool ok = X509_add_ext(cert, extension, -1) == 1;
    X509_EXTENSION_free(extension);
    return ok;
}

bool setRandomSerial(X509* cert) {
    // Sixteen random bytes form the big-endian serial number.
    unsigned char bytes[16];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return false;
    }
    bytes[0] &= 0x7f; // keep the serial positive
    BIGNUM* number = BN_bin2bn(bytes, sizeof bytes, nullptr);
    if (!number) {
        return false;
    }
    // Writes into the certificate's own serial field rather than into a new object.
    ASN1_INTEGER* serial = BN_to_ASN1_INTEGER(number, X509_get_serialNumber(cert));
    BN_free(number);
    return serial != nullptr;
}

// Makes a certificate for `key`, signed by `issuerKey` (self-signed when `issuer` is null).
X509* makeCertificate(const std::string& commonName, EVP_PKEY* key, X509* issuer,
                      EVP_PKEY* issuerKey, bool authority, const std::string& altNames, long days) {
    X509* cert = X509_new();
    if (!cert) {
        return nullptr;
    }
    // Version value 2 selects X.509 v3, which the extensions below need.
    bool ok = X509_set_version(cert, 2) == 1 && setRandomSerial(cert);
    // Valid from a day back, so a clock slightly behind does not reject a new certificate.
    ok = ok && X509_gmtime_adj(X509_getm_notBefore(cert), -86400L) != nullptr;
    // notAfter lies the given number of days from now, e.g. 397 days for the server certificate.
    ok = ok && X509_gmtime_adj(X509_getm_notAfter(cert), 86400L * days) != nullptr;
    ok = ok && X509_set_pubkey(cert, key) == 1;
    X509_NAME* name = X509_get_subject_name(cert);
    ok = ok &&
         X509_NAME_add_entry_by_txt(
             name, "O", MBSTRING_ASC,
             reinterpret_cast<const unsigned char*>("Orvella Radio development"), -1, -1, 0) == 1;
    ok = ok && X509_NAME_add_entry_by_txt(
                   name, "CN", MBSTRING_ASC,
                   reinterpret_cast<const unsigned char*>(commonName.c_str()), -1, -1, 0) == 1;
    // For a self-signed certificate the subject is also the issuer.
    X509* signer = issuer ? issuer : cert;
    ok = ok && X509_set_issuer_name(cert, X509_get_subject_name(signer)) == 1;
    if (authority) {
        ok = ok && addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        ok = ok && addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
        ok = ok && addExtension(cert, signer, NID_subject_key_identifier, "hash");
    } else {
        ok = ok && addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        ok = ok &&
             addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        ok = ok && addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        ok = ok && addExtension(cert, signer, NID_subject_alt_name, altNames);
        // The subject key identifier is added before the authority key identifier, which takes its
        // value from the issuer. The CA gets its own identifier in the other branch.
        ok = ok && addExtension(cert, signer, NID_subject_key_identifier, "hash");
        ok = ok && addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
    }
    // Any failed step skips the remaining ones, and the half-built certificate is freed.
    ok = ok && X509_sign(cert, issuerKey, EVP_sha256()) > 0;
    if (!ok) {
        X509_free(cert);
        return nullptr;
    }
    return cert;
}

bool writePem(const std::filesystem::path& path, X509* cert, EVP_PKEY* key) {
    std::filesystem::path temporary = path;
    temporary += ".tmp";
    // Writes to a sibling .tmp file and then renames it over the target, so a reader sees either
    // the old file or the complete new one.
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        return false;
    }
    // The mode is set before any key bytes reach the file.
    if (key) {
        fchmod(fileno(file), 0600); // private keys stay private
    }
    // A null cert means the key is written in PEM form without encryption.
    bool ok = cert ? PEM_write_X509(file, cert) == 1
                   : PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose runs even after a failed write, and a failed close also fails the result.
    ok = std::fclose(file) == 0 && ok;
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    return ok && !error;
}

X509* readCertificate(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return nullptr;
    }
    X509* cert = PEM_read_X509(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return cert;
}

EVP_PKEY* readKey(const std::filesystem::path& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        return nullptr;
    }
    EVP_PKEY* key = PEM_read_PrivateKey(file, nullptr, nullptr, nullptr);
    std::fclose(file);
    return key;
}

bool stillValid(X509* cert, long marginSeconds) {
    // True only when the certificate expires later than now plus the margin; open uses a margin of
    // one day.
    time_t soon = time(nullptr) + marginSeconds;
    return X509_cmp_time(X509_get0_notAfter(cert), &soon) > 0;
}

} // namespace

// The OpenSSL free functions accept null, so members left null by a failed open need no checks.
CertificateAuthority::~CertificateAuthority() {
    X509_free(caCert);
    EVP_PKEY_free(caKey);
    X509_free(serverCert);
    EVP_PKEY_free(serverPrivateKey);
}

std::unique_ptr<CertificateAuthority>
CertificateAuthority::open(const std::filesystem::path& folder, const std::string& domain,
                           std::string& error) {
    std::unique_ptr<CertificateAuthority> ca(new CertificateAuthority());
    std::error_code fsError;
    std::filesystem::create_directories(folder, fsError);
    if (fsError) {
        error = "cannot create " + folder.string() + ": " + fsError.message();
        return nullptr;
    }
    // The CA path is stored in absolute form in the object, while the other paths stay relative to
    // the folder as given.
    ca->caPath = std::filesystem::absolute(folder / "ca.pem");
    const auto caKeyPath = folder / "ca-key.pem";
    const auto serverPath = folder / "server.pem";
    const auto serverKeyPath = folder / "server-key.pem";

    ca->caCert = readCertificate(ca->caPath);
    ca->caKey = readKey(caKeyPath);
    bool newAuthority = false;
    // A CA that is missing, unreadable, expires within a day or does not match its key is replaced
    // by a new one valid for 3650 days.
    if (!ca->caCert || !ca->caKey || !stillValid(ca->caCert, 86400) ||
        X509_check_private_key(ca->caCert, ca->caKey) != 1) {
        X509_free(ca->caCert);
        EVP_PKEY_free(ca->caKey);
        ca->caKey = makeKey();
        ca->caCert = ca->caKey ? makeCertificate("Orvella Radio Development CA", ca->caKey, nullptr,
                                                 ca->caKey, true, {}, 3650)
                               : nullptr;
        if (!ca->caCert || !writePem(caKeyPath, nullptr, ca->caKey) ||
            !writePem(ca->caPath, ca->caCert, nullptr)) {
            error = lastError("cannot make the development CA");
            return nullptr;
        }
        newAuthority = true;
    }

    const std::string www = "www." + domain;
    // A new CA forces a new server certificate, since any stored one was signed by the replaced
    // key.
    ca->serverCert = newAuthority ? nullptr : readCertificate(serverPath);
    ca->serverPrivateKey = newAuthority ? nullptr : readKey(serverKeyPath);
    // A stored server pair is reused only when it lasts another day, its key matches, it names the
    // www host and it verifies against the current CA key.
    bool usable = ca->serverCert && ca->serverPrivateKey && stillValid(ca->serverCert, 86400) &&
                  X509_check_private_key(ca->serverCert, ca->serverPrivateKey) == 1 &&
                  X509_check_host(ca->serverCert, www.c_str(), www.size(), 0, nullptr) == 1 &&
                  X509_verify(ca->serverCert, X509_get0_pubkey(ca->caCert)) == 1;
    if (!usable) {
        X509_free(ca->serverCert);
        EVP_PKEY_free(ca->serverPrivateKey);
        ca->serverPrivateKey = makeKey();
        // Covers the www, store, images and m hosts, the bare domain and the loopback address.
        std::string altNames = "DNS:www." + domain + ",DNS:store." + domain + ",DNS:images." +
                               domain + ",DNS:m." + domain + ",DNS:" + domain + ",IP:127.0.0.1";
        ca->serverCert = ca->serverPrivateKey
                             ? makeCertificate(www, ca->serverPrivateKey, ca->caCert, ca->caKey,
                                               false, altNames, 397)
                             : nullptr;
        // The key is written before the certificate. On any failure open returns null, and the
        // unique_ptr frees what was built.
        if (!ca->serverCert || !writePem(serverKeyPath, nullptr, ca->serverPrivateKey) ||
            !writePem(serverPath, ca->serverCert, nullptr)) {
            error = lastError("cannot make the server certificate");
            return nullptr;
        }
    }
    return ca;
}

} // namespace service
