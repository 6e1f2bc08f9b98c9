#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A throwaway certificate authority and one server certificate signed by it, written as
// PEM files into a folder: ca.pem, server.pem (certificate) and server-key.pem.
struct TestCertificates {
    struct Options {
        // Names the server certificate is valid for.
        std::vector<std::string> dnsNames = {"localhost"};
        std::vector<std::string> ipAddresses = {"127.0.0.1"};
        // When set, the server certificate's validity ended a day ago.
        bool expired = false;
    };

    std::filesystem::path caFile;
    std::filesystem::path certificateFile;
    std::filesystem::path keyFile;

    // Creates folder if needed. Returns false (with nothing usable) when OpenSSL fails.
    static bool create(const std::filesystem::path& folder, const Options& options,
                       TestCertificates& out);
};
