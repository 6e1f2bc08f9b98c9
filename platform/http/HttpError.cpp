#include "platform/http/HttpError.h"

#include <curl/curl.h>

namespace platform {

namespace {

// Certificate verification results of the TLS library (X509_V_ERR_*), kept as numbers
// so that this file does not need the TLS headers.
constexpr long kVerifyOk = 0;
constexpr long kVerifyUnspecified = 1;
constexpr long kVerifyUnableToGetIssuer = 2;
constexpr long kVerifyNotYetValid = 9;
constexpr long kVerifyExpired = 10;
constexpr long kVerifySelfSignedLeaf = 18;
constexpr long kVerifySelfSignedInChain = 19;
constexpr long kVerifyUnableToGetIssuerLocally = 20;
constexpr long kVerifyUnableToVerifyLeaf = 21;
constexpr long kVerifyRevoked = 23;
constexpr long kVerifyHostnameMismatch = 62;

uint32_t fromCertificate(long verifyResult) {
    switch (verifyResult) {
    case kVerifyNotYetValid:
    case kVerifyExpired:
        return kErrorInternetSecCertDateInvalid;
    // The chain itself was fine (libcurl reports its own host name check this way).
    case kVerifyOk:
    case kVerifyUnspecified:
    case kVerifyHostnameMismatch:
        return kErrorInternetSecCertCnInvalid;
    case kVerifyUnableToGetIssuer:
    case kVerifySelfSignedLeaf:
    case kVerifySelfSignedInChain:
    case kVerifyUnableToGetIssuerLocally:
    case kVerifyUnableToVerifyLeaf:
        return kErrorInternetInvalidCa;
    case kVerifyRevoked:
        return kErrorInternetSecCertRevoked;
    default:
        return kErrorInternetSecCertErrors;
    }
}

} // namespace

// How libcurl's failures map onto the platform's internet errors:
//
//   libcurl result                                  internet error
//   ----------------------------------------------  ----------------------------------
//   COULDNT_RESOLVE_HOST, COULDNT_RESOLVE_PROXY     12007 name not resolved
//   COULDNT_CONNECT, PROXY                          12029 cannot connect
//   OPERATION_TIMEDOUT (connect, or 25 s stalled)   12002 time-out
//   PARTIAL_FILE (body shorter than announced)      12030 connection aborted
//   SEND_ERROR, RECV_ERROR                          12031 connection reset
//   GOT_NOTHING, WEIRD_SERVER_REPLY, HTTP2,
//     HTTP2_STREAM, BAD_CONTENT_ENCODING,
//     WRITE_ERROR for a body over the memory limit  12152 invalid server response
//   TOO_MANY_REDIRECTS                              12156 redirect failed
//   PEER_FAILED_VERIFICATION: expired / not yet     12037 certificate date invalid
//     valid; host name mismatch                     12038 certificate name invalid
//     untrusted or unknown issuer                   12045 invalid certificate authority
//     revoked                                       12170 certificate revoked
//     anything else                                 12055 certificate errors
//   SSL_CONNECT_ERROR, SSL_CERTPROBLEM, SSL_CIPHER,
//     SSL_CACERT_BADFILE, SSL_SHUTDOWN_FAILED,
//     SSL_ENGINE_*, SSL_CRL_BADFILE                 12157 security channel error
//   SSL_ISSUER_ERROR, SSL_INVALIDCERTSTATUS,
//     SSL_PINNEDPUBKEYNOTMATCH                      12055 certificate errors
//   UNSUPPORTED_PROTOCOL                            12006 unrecognised scheme
//   URL_MALFORMAT                                   12005 invalid URL
//   ABORTED_BY_CALLBACK (layer shutting down)       12017 operation cancelled
//   OUT_OF_MEMORY                                   8     not enough memory
//   anything else                                   12004 internal error
uint32_t HttpError::fromCurl(int curlCode, long certificateVerifyResult, bool bodyTooLarge) {
    switch (static_cast<CURLcode>(curlCode)) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return kErrorInternetNameNotResolved;
    case CURLE_COULDNT_CONNECT:
    case CURLE_PROXY:
        return kErrorInternetCannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return kErrorInternetTimeout;
    case CURLE_PARTIAL_FILE:
        return kErrorInternetConnectionAborted;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return kErrorInternetConnectionReset;
    case CURLE_WRITE_ERROR:
        return bodyTooLarge ? kErrorHttpInvalidServerResponse : kErrorInternetInternalError;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_BAD_CONTENT_ENCODING:
        return kErrorHttpInvalidServerResponse;
    case CURLE_TOO_MANY_REDIRECTS:
        return kErrorHttpRedirectFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
        return fromCertificate(certificateVerifyResult);
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CRL_BADFILE:
        return kErrorInternetSecurityChannelError;
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return kErrorInternetSecCertErrors;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return kErrorInternetUnrecognizedScheme;
    case CURLE_URL_MALFORMAT:
        return kErrorInternetInvalidUrl;
    case CURLE_ABORTED_BY_CALLBACK:
        return kErrorInternetOperationCancelled;
    case CURLE_OUT_OF_MEMORY:
        return kErrorNotEnoughMemory;
    default:
        return kErrorInternetInternalError;
    }
}

} // namespace platform
