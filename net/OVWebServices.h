#pragma once

#include "foundation/OVArguments.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVDictionaryBase.h"
#include "foundation/OVInteger.h"
#include "foundation/OVString.h"
#include "net/OVURLConnection.h"
#include "net/OVURLConnectionDelegate.h"

#include <cstdint>
#include <functional>

class OVBaseXMLParser;
class OVServiceDomains;

// The client's gateway to the service's web API. Each endpoint operation builds its
// request, hands it to the connection layer with a pair of completion callbacks and
// returns at once; the callback parses the answer, stores what the client needs and posts
// exactly one notification of the endpoint's group.
//
// Completion callbacks follow one pattern: the success callback logs its own name at
// info level, parses a text answer with the endpoint's parser, judges it by the envelope
// (envelopeOk / codeIs200) or the HTTP status, stores the result and posts the group's
// Success id (else Failure, with failureCode() as argument where the answer has a code).
// The error callback logs its name at error level and posts the group's FailureNetwork id
// with an OVInteger of the connection layer's error value (networkError()).
class OVWebServices : public OVURLConnectionDelegate {
public:
    static OVWebServices* instance();

    // Which of the service's hosts a request goes to.
    enum Host { WWW, Store, Images, Mobile };

    // --- credentials ---

    OVAutoPtr<OVString> accountId() const { return accountId_; }
    void setAccountId(OVAutoPtr<OVString> accountId) { accountId_ = std::move(accountId); }
    OVAutoPtr<OVString> token() const { return token_; }
    OVAutoPtr<OVString> authHeader() const { return authHeader_; }
    // Stores token and the header line "VUZ-Authorization: " + token + "\r\n".
    void setToken(OVAutoPtr<OVString> token);

    // Expires every cookie of "http://" + the www host. Credentials stay as they are.
    void clearCookies();

    // --- artwork shown before the real one arrives ---

    // The placeholder image (loaded through the hook at construction; null without one).
    OVAutoPtr<OVObject> placeholderImage() const { return placeholderImage_; }
    // Sets how the placeholder image is loaded; the image class installs it at start-up.
    using PlaceholderImageLoader = std::function<OVAutoPtr<OVObject>()>;
    static void setPlaceholderImageLoader(PlaceholderImageLoader loader);

    // --- URL and query building ---

    // The absolute URL of scheme (4 https, else http), host, path and extra text, with
    // unsafe characters escaped and without a port. Empty when it cannot be composed.
    static OVAutoPtr<OVString> buildURL(uint32_t scheme, const OVString* host, const OVString* path,
                                        const OVString* extra);
    // "?" + escaped key "=" escaped value pairs joined by "&"; "?" for an empty list.
    static OVAutoPtr<OVString> buildQuery(const OVArguments* arguments);
    // Unsafe characters as %XX (UTF-8 bytes), then : ; = ? @ / # $ & + , escaped too.
    static OVAutoPtr<OVString> escapeQueryText(const OVString* text);

    // --- helpers for the endpoint operations ---

    OVServiceDomains* domains() const { return domains_; }
    OVURLConnection* connection() const { return connection_; }
    OVAutoPtr<OVString> hostFor(Host host) const;

    // A request to one of the service's hosts: url and path are built from scheme, host,
    // path (no leading "/") and the query (may be null), and the authorization header
    // goes along unless withAuth is false. Each returns what the connection layer did.
    struct Request {
        uint32_t scheme = OVURLConnection::SchemeHTTP;
        Host host = WWW;
        const char16_t* path = u"";
        OVAutoPtr<OVString> pathText; // used instead of path when set
        OVAutoPtr<OVArguments> query;
        uint32_t method = OVURLConnection::MethodGET;
        OVAutoPtr<OVString> body;
        OVAutoPtr<OVArguments> headerList;
        bool withAuth = true;
        OVAutoPtr<OVObject> context;
    };
    bool startText(const Request& request, OVURLConnection::TextCallback onSuccess,
                   OVURLConnection::ErrorCallback onError);
    bool startStatus(const Request& request, OVURLConnection::StatusCallback onSuccess,
                     OVURLConnection::ErrorCallback onError);
    bool startBytes(const Request& request, OVURLConnection::DataCallback onSuccess,
                    OVURLConnection::ErrorCallback onError);
    bool startNone(const Request& request);

    // The envelope tests of the callbacks.
    static bool envelopeOk(const OVBaseXMLParser& parser);
    static bool codeIs200(const OVBaseXMLParser& parser);
    // The answer's code as a notification argument (0 when missing or not a number).
    static OVAutoPtr<OVInteger> failureCode(const OVBaseXMLParser& parser);
    // The connection layer's error value as a notification argument.
    static OVAutoPtr<OVInteger> networkError(uint32_t error);
    // Posts id with argument on the default notification centre.
    static void post(uint32_t id, OVObject* argument);

    // --- state of the next-track flow ---

    OVAutoPtr<OVDictionary> nextTrackResult;
    uint32_t spotIsOnDeck = 0;
    OVAutoPtr<OVString> pendingUpnext;
    OVAutoPtr<OVString> pendingSkips;

    // A separate client on the given connection and domains (tests).
    OVWebServices(OVURLConnection* connection, OVServiceDomains* domains);
    ~OVWebServices();
    OVWebServices(const OVWebServices&) = delete;
    OVWebServices& operator=(const OVWebServices&) = delete;

private:
    struct Prepared;
    Prepared prepare(const Request& request) const;

    OVAutoPtr<OVString> token_;
    OVAutoPtr<OVString> authHeader_;
    OVAutoPtr<OVObject> placeholderImage_;
    OVURLConnection* connection_;
    OVServiceDomains* domains_;
    OVAutoPtr<OVString> accountId_;
};
