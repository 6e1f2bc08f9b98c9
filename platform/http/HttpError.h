#pragma once

#include <cstdint>

namespace platform {

// The handset platform's internet error numbers, which the layers above report (in their
// HRESULT form) for transport failures.
enum InternetError : uint32_t {
    kErrorNotEnoughMemory = 8,
    kErrorInternetTimeout = 12002,
    kErrorInternetInternalError = 12004,
    kErrorInternetInvalidUrl = 12005,
    kErrorInternetUnrecognizedScheme = 12006,
    kErrorInternetNameNotResolved = 12007,
    kErrorInternetOperationCancelled = 12017,
    kErrorInternetCannotConnect = 12029,
    kErrorInternetConnectionAborted = 12030,
    kErrorInternetConnectionReset = 12031,
    kErrorInternetSecCertDateInvalid = 12037,
    kErrorInternetSecCertCnInvalid = 12038,
    kErrorInternetHttpsToHttpOnRedirect = 12039,
    kErrorInternetInvalidCa = 12045,
    kErrorInternetSecCertErrors = 12055,
    kErrorHttpInvalidServerResponse = 12152,
    kErrorHttpRedirectFailed = 12156,
    kErrorInternetSecurityChannelError = 12157,
    kErrorInternetSecCertRevoked = 12170,
};

class HttpError {
public:
    // The internet error number for a libcurl result code. certificateVerifyResult is
    // the TLS library's verification result, which tells certificate failures apart;
    // bodyTooLarge marks a transfer we ended because the body passed the memory limit.
    static uint32_t fromCurl(int curlCode, long certificateVerifyResult, bool bodyTooLarge);
};

} // namespace platform
