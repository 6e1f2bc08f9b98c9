/*
 * Provides the machinery shared by the endpoint operations: process-wide hooks for the placeholder
 * image and picture decoding, host selection, URL and query building with escaping, and the scheme
 * choice that moves any request carrying a secret to HTTPS. Each start helper first calls prepare,
 * which builds the full URL, the request-line path with its query and the authorization header,
 * and logs a masked debug line. Only then does it hand the request to the connection layer with
 * this object as delegate. instance() is a singleton built on the shared connection, domains and
 * account state. The remaining helpers judge parsed answers and post notifications.
 */
#include "net/OVWebServices.h"

#include "foundation/OVLogMask.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "model/OVBaseXMLParser.h"
#include "net/OVServiceDomains.h"
#include "platform/http/HttpUrl.h"

#include <string>

namespace {

// Function-local statics let the hooks be set before any instance exists. The placeholder loader
// is read only by the constructor, so a loader set after the singleton was built does not change
// that singleton's placeholderImage_.
OVWebServices::PlaceholderImageLoader& placeholderLoader() {
    static OVWebServices::PlaceholderImageLoader loader;
    return loader;
}

OVWebServices::ImageFactory& imageFactory() {
    static OVWebServices::ImageFactory factory;
    return factory;
}

// Characters with a meaning in a query, escaped even though a URL may carry them.
bool reserved(char c) {
    switch (c) {
    case ':':
    case ';':
    case '=':
    case '?':
    case '@':
    case '/':
    case '#':
    case '$':
    case '&':
    case '+':
    case ',':
        return true;
    default:
        return false;
    }
}

// Only strings and integers yield text, so the integer 42 becomes "42". Any other object yields
// empty text, which buildQuery writes as "key=" or "=value".
std::u16string textOfObject(const OVObject* object) {
    if (auto* text = dynamic_cast<const OVString*>(object)) {
        return std::u16string(text->view());
    }
    if (auto* number = dynamic_cast<const OVInteger*>(object)) {
        return std::u16string(OVString::fromInt(number->intValue())->view());
    }
    return {};
}

} // namespace

// url is the full address the connection layer uses to reach the host. path carries the query as
// well, for the request line. headers stays null when the request opts out of authorization.
struct OVWebServices::Prepared {
    uint32_t scheme = OVURLConnection::SchemeHTTP;
    OVAutoPtr<OVString> url;
    OVAutoPtr<OVString> host;
    OVAutoPtr<OVString> path;
    OVAutoPtr<OVString> headers;
};

// Built on the first call and kept until the program exits.
OVWebServices* OVWebServices::instance() {
    static OVWebServices services(OVURLConnection::instance(), OVServiceDomains::sharedDomains(),
                                  OVAccountState::sharedState());
    return &services;
}

OVWebServices::OVWebServices(OVURLConnection* connection, OVServiceDomains* domains,
                             OVAutoPtr<OVAccountState> accountState)
    : connection_(connection), domains_(domains),
      accountState_(accountState ? std::move(accountState) : OVMake<OVAccountState>()) {
    // Without a loader, placeholderImage_ stays null and the track placeholder is left untouched.
    if (placeholderLoader()) {
        placeholderImage_ = placeholderLoader()();
        // Tracks made by the parsers start with the same picture, so that "still the
        // placeholder" can be told by identity.
        OVTrack::setPlaceholderImage(placeholderImage_);
    }
}

OVWebServices::~OVWebServices() = default;

void OVWebServices::setPlaceholderImageLoader(PlaceholderImageLoader loader) {
    placeholderLoader() = std::move(loader);
}

void OVWebServices::setImageFactory(ImageFactory factory) {
    imageFactory() = std::move(factory);
}

OVAutoPtr<OVObject> OVWebServices::makeImage(const uint8_t* data, size_t length) {
    OVAutoPtr<OVObject> image;
    if (imageFactory()) {
        image = imageFactory()(data, length);
    }
    // Callers never receive null: a missing factory or a null result gives a plain object.
    return image ? image : OVMake<OVObject>();
}

void OVWebServices::setToken(OVAutoPtr<OVString> token) {
    token_ = std::move(token);
    // prepare and authorizedAddress copy this prebuilt line rather than the token. Until setToken
    // runs the header is null, and authorized requests go out without it.
    authHeader_ =
        OVString::concat({OVStr(u"VUZ-Authorization: ").get(), token_.get(), OVStr(u"\r\n").get()});
}

void OVWebServices::clearCookies() {
    OVAutoPtr<OVString> site = OVString::concat({OVStr(u"http://").get(), hostFor(WWW).get()});
    connection_->clearCookies(site.get());
}

OVAutoPtr<OVString> OVWebServices::hostFor(Host host) const {
    switch (host) {
    case Store:
        return domains_->storeHost();
    case Images:
        return domains_->imagesHost();
    case Mobile:
        return domains_->mobileHost();
    case WWW:
    // Any value outside the four hosts falls back to the www host.
    default:
        return domains_->wwwHost();
    }
}

OVAutoPtr<OVString> OVWebServices::buildURL(uint32_t scheme, const OVString* host,
                                            const OVString* path, const OVString* extra) {
    // Only SchemeHTTPS gives https; every other value gives http. The port passed is the scheme's
    // default, 443 or 80.
    bool https = scheme == OVURLConnection::SchemeHTTPS;
    auto url = platform::HttpUrl::compose(https, host ? host->utf8() : std::string(),
                                          https ? 443 : 80, path ? path->utf8() : std::string(),
                                          extra ? extra->utf8() : std::string(), true);
    // A URL that cannot be composed becomes the empty string, which requestURL and prepare test
    // before appending a query.
    return url ? OVString::fromNarrow(*url) : OVString::copy(u"");
}

OVAutoPtr<OVString> OVWebServices::escapeQueryText(const OVString* text) {
    // This is a second pass over escapeUnsafe's output. The '%' signs it produced are not reserved
    // and pass through unchanged. For example, "a&b" becomes "a%26b": '&' is 0x26, so the high
    // nibble gives '2' and the low nibble gives '6'.
    std::string escaped = platform::HttpUrl::escapeUnsafe(text ? text->utf8() : std::string());
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(escaped.size());
    for (char c : escaped) {
        if (reserved(c)) {
            out.push_back('%');
            out.push_back(kHex[static_cast<unsigned char>(c) >> 4]);
            out.push_back(kHex[c & 0xF]);
        } else {
            out.push_back(c);
        }
    }
    return OVString::fromNarrow(out);
}

OVAutoPtr<OVString> OVWebServices::buildQuery(const OVArguments* arguments) {
    // The text starts with "?" even for a null or empty list. For the pairs q="a&b" and n=5 the
    // result is "?q=a%26b&n=5".
    std::u16string query = u"?";
    bool first = true;
    if (arguments != nullptr) {
        for (const OVAutoPtr<OVKeyValuePair>& pair : *arguments) {
            // Null pairs are skipped before the separator is written, so they never produce "&&".
            if (!pair) {
                continue;
            }
            if (!first) {
                query += u'&';
            }
            first = false;
            auto key = OVString::copy(textOfObject(pair->key.get()));
            auto value = OVString::copy(textOfObject(pair->value.get()));
            query += escapeQueryText(key.get())->view();
            query += u'=';
            query += escapeQueryText(value.get())->view();
        }
    }
    return OVString::copy(query);
}

bool OVWebServices::hasToken() const {
    // A null token and an empty token both count as no token.
    return token_ && token_->length() != 0;
}

bool OVWebServices::hasParameter(std::u16string_view text, std::u16string_view key) {
    size_t at = 0;
    // A match counts only when it starts the text or follows '?' or '&', and is followed by '='.
    // After a rejected match the search resumes past it. With key "wstoken", "a=1&wstoken=x" is
    // true, while "mywstoken=x" and a trailing "&wstoken" are false.
    while ((at = text.find(key, at)) != std::u16string_view::npos) {
        bool starts = at == 0 || text[at - 1] == u'?' || text[at - 1] == u'&';
        size_t end = at + key.size();
        if (starts && end < text.size() && text[end] == u'=') {
            return true;
        }
        at = end;
    }
    return false;
}

uint32_t OVWebServices::schemeFor(const Request& request) const {
    // withAuth forces TLS only while a token exists. Query keys are checked whatever their values,
    // and the form body is scanned for wstoken.
    bool credentials = request.withAuth && hasToken();
    if (request.query) {
        for (const OVAutoPtr<OVKeyValuePair>& pair : *request.query) {
            std::u16string key = pair ? textOfObject(pair->key.get()) : std::u16string();
            credentials = credentials || key == u"pw" || key == u"password" || key == u"wstoken";
        }
    }
    credentials = credentials || hasParameter(OVString::viewOf(request.body.get()), u"wstoken");
    // Whoever can read a plain-HTTP exchange could reuse the token or the password:
    // a request that carries one always goes over TLS, to the same host and path.
    return credentials ? OVURLConnection::SchemeHTTPS : request.scheme;
}

OVWebServices::Address OVWebServices::authorizedAddress(const OVString* url) const {
    // A null url becomes an empty string. Without a token the headers stay null.
    Address address{OVString::copy(OVString::viewOf(url)), nullptr};
    if (!hasToken()) {
        return address;
    }
    // An address handed out by the service: with the header it goes over TLS, same host,
    // path and query.
    address.headers = authHeader_;
    address.url = overTls(address.url.get());
    return address;
}

OVAutoPtr<OVString> OVWebServices::overTls(const OVString* url) {
    std::u16string_view text = OVString::viewOf(url);
    constexpr std::u16string_view kPlain = u"http://";
    bool plain = text.size() >= kPlain.size();
    for (size_t i = 0; plain && i < kPlain.size(); ++i) {
        char16_t c = text[i];
        plain = (c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c) == kPlain[i];
    }
    if (!plain) {
        return OVString::copy(text);
    }
    std::u16string secure = u"https://";
    secure += text.substr(kPlain.size());
    return OVString::copy(secure);
}

// This builds the same URL as prepare without logging. No query is appended when the URL could not
// be composed.
OVAutoPtr<OVString> OVWebServices::requestURL(const Request& request) const {
    OVAutoPtr<OVString> host = hostFor(request.host);
    OVAutoPtr<OVString> path =
        request.pathText ? OVString::copy(request.pathText->view()) : OVString::copy(request.path);
    OVAutoPtr<OVString> url = buildURL(schemeFor(request), host.get(), path.get(), nullptr);
    if (request.query && url->length() != 0) {
        url->append(buildQuery(request.query.get()).get());
    }
    return url;
}

OVWebServices::Prepared OVWebServices::prepare(const Request& request) const {
    Prepared prepared;
    prepared.host = hostFor(request.host);
    prepared.path =
        request.pathText ? OVString::copy(request.pathText->view()) : OVString::copy(request.path);
    prepared.scheme = schemeFor(request);
    prepared.url = buildURL(prepared.scheme, prepared.host.get(), prepared.path.get(), nullptr);
    if (request.query) {
        // The full URL chooses the network; the path with its query makes the request
        // line.
        OVAutoPtr<OVString> query = buildQuery(request.query.get());
        if (prepared.url->length() != 0) {
            prepared.url->append(query.get());
        }
        // The path receives the query even when the full URL is empty.
        prepared.path->append(query.get());
    }
    if (request.withAuth) {
        prepared.headers = authHeader_;
    }
    bool showBody = request.body && request.logBody;
    // A log is sent for support: passwords (sign-in's "pw", sign-up's "password") never
    // reach it, and the token of a form ("wstoken") shows only its start.
    OVAutoPtr<OVString> line = OVString::concat({OVStr(u"Request: ").get(), prepared.url.get(),
                                                 showBody ? OVStr(u" body: ").get() : nullptr,
                                                 showBody ? request.body.get() : nullptr});
    // The whole line, including the body when logBody allows it, passes through OVLogMask before
    // it is logged.
    gLogWebServices->debug(OVString::copy(OVLogMask::text(line->view())));
    return prepared;
}

bool OVWebServices::startTextBody(const Request& request, OVURLConnection::BodyCallback onSuccess,
                                  OVURLConnection::ErrorCallback onError) {
    Prepared p = prepare(request);
    // Only this helper forwards the request's method, body and extra header list along with the
    // text callbacks.
    return connection_->requestTextBody(p.url.get(), p.host.get(), p.path.get(), p.headers.get(),
                                        request.headerList.get(), p.scheme, request.method,
                                        request.body.get(), request.context.get(), this, onSuccess,
                                        onError);
}

bool OVWebServices::startStatus(const Request& request, OVURLConnection::StatusCallback onSuccess,
                                OVURLConnection::ErrorCallback onError) {
    Prepared p = prepare(request);
    // This helper and startBytes forward neither the method, the body nor the header list.
    return connection_->requestStatus(p.url.get(), p.host.get(), p.path.get(), p.headers.get(),
                                      p.scheme, request.context.get(), this, onSuccess, onError);
}

bool OVWebServices::startBytes(const Request& request, OVURLConnection::DataCallback onSuccess,
                               OVURLConnection::ErrorCallback onError) {
    Prepared p = prepare(request);
    return connection_->getBytes(p.url.get(), p.host.get(), p.path.get(), p.headers.get(), p.scheme,
                                 request.context.get(), this, onSuccess, onError);
}

bool OVWebServices::startNone(const Request& request) {
    Prepared p = prepare(request);
    // No callbacks or context go along, so nothing is delivered back to this object.
    return connection_->send(p.url.get(), p.host.get(), p.path.get(), p.headers.get(), p.scheme,
                             request.method, request.body.get());
}

void OVWebServices::reportNotStarted(const char16_t* operation,
                                     OVURLConnection::ErrorCallback onError, OVObject* context) {
    logNotStarted(operation);
    // The notification the error callback posts is queued: the caller still hears of the
    // outcome only after the operation has returned, as with any other answer.
    OVURLConnectionDelegate* delegate = this;
    // The callback is called through the delegate base with error value 0. A null callback leaves
    // only the log line.
    if (onError != nullptr) {
        (delegate->*onError)(0, context);
    }
}

void OVWebServices::logNotStarted(const char16_t* operation) {
    gLogWebServices->error(OVString::concat(
        {OVStr(operation).get(), OVStr(u": the request could not be started").get()}));
}

bool OVWebServices::envelopeOk(const OVBaseXMLParser& parser) {
    OVAutoPtr<OVString> status = parser.status();
    // The status must be present and equal "ok".
    return status && status->equals(u"ok");
}

bool OVWebServices::parsedWhole(const OVBaseXMLParser& parser, bool parsed) {
    // A reader that ran but recorded an error still fails this check.
    return parsed && parser.lastError().empty();
}

bool OVWebServices::codeIs200(const OVBaseXMLParser& parser) {
    return OVBaseXMLParser::intValueOf(parser.code().get()) == 200;
}

OVAutoPtr<OVInteger> OVWebServices::failureCode(const OVBaseXMLParser& parser) {
    return OVMake<OVInteger>(OVBaseXMLParser::intValueOf(parser.code().get()));
}

OVAutoPtr<OVInteger> OVWebServices::networkError(uint32_t error) {
    // Values above the int32_t range come out negative.
    return OVMake<OVInteger>(static_cast<int32_t>(error));
}

void OVWebServices::post(uint32_t id, OVObject* argument) {
    OVNotificationCenter::defaultCenter()->postNotification(id, argument);
}
