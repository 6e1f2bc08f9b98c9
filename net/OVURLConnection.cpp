/*
 * Builds request records and hands them to startRequest, and delivers each finished exchange back
 * to its requester. Each public request method wraps its arguments in a CallbackData through
 * makeCallback, storing the return type, the context, the delegate and one success callback.
 * By-URL variants first split the address through startForURL. The worker posts ConnectionComplete
 * with the filled record, and handleNotification picks the callback from the return type and from
 * which alternative the success variant holds. The cookie helpers read and expire entries of the
 * platform cookie store by parsing its "name=value; name=value" text.
 */
#include "net/OVURLConnection.h"

#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/http/HttpCookies.h"
#include "platform/http/HttpUrl.h"
#include "platform/text/TextCodec.h"

#include <string_view>

namespace {

// The attribute text clearCookies sets for each name: an empty value with an expiry already past,
// so the store drops the entry.
const std::u16string_view kExpiry = u"; expires=Sat, 01-Jan-2000 00:00:00 GMT";

// A null string becomes an empty one, so getCookie or clearCookies with a null url query the store
// for "".
std::string narrow(const OVString* text) {
    return text != nullptr ? text->utf8() : std::string();
}

// Calls a member callback on the delegate; a missing delegate or callback calls nothing.
template <class Callback, class... Args>
void call(OVURLConnectionDelegate* delegate, Callback callback, Args&&... args) {
    if (delegate != nullptr && callback != nullptr) {
        (delegate->*callback)(std::forward<Args>(args)...);
    }
}

// Yields the stored pointer only when the variant holds exactly this type; a record made with
// another callback type gives null, and call then delivers nothing.
template <class Callback>
Callback successOf(const OVURLConnection::CallbackData& record) {
    const Callback* found = std::get_if<Callback>(&record.onSuccess);
    return found != nullptr ? *found : nullptr;
}

} // namespace

// Defined here, where platform::File is a complete type, because the record owns its download file
// through a unique_ptr.
OVURLConnection::CallbackData::~CallbackData() = default;

// A function-local static: built on the first call, and destroyed at process exit, when its
// destructor stops and joins every worker.
OVURLConnection* OVURLConnection::instance() {
    static OVURLConnection connection;
    return &connection;
}

// Registers for ConnectionComplete on the shared centre; each instance gets every posted record,
// and handleNotification drops records whose owner_ is another connection.
OVURLConnection::OVURLConnection() {
    OVNotificationCenter::defaultCenter()->addObserver(ConnectionComplete, this,
                                                       &OVURLConnection::handleNotification, 1);
}

uint32_t OVURLConnection::hresultFromError(uint32_t code) {
    // Zero and values with the high bit set (already failure HRESULTs) pass unchanged. Example: 5
    // becomes 0x80070005, and 0x12345 becomes 0x80072345 because only the low 16 bits are kept.
    if (static_cast<int32_t>(code) <= 0) {
        return code;
    }
    return (code & 0xFFFFu) | 0x80070000u;
}

OVAutoPtr<OVURLConnection::CallbackData>
OVURLConnection::makeCallback(ReturnType type, OVObject* context, OVURLConnectionDelegate* delegate,
                              CallbackData::SuccessCallback onSuccess, ErrorCallback onError) {
    // The success variant takes whichever alternative matches the pointer type passed in;
    // handleNotification later relies on that alternative, not only on returnType.
    auto record = OVMake<CallbackData>();
    record->returnType = type;
    record->context = context;
    record->delegate = delegate;
    record->onSuccess = onSuccess;
    record->onError = onError;
    return record;
}

bool OVURLConnection::requestStatus(const OVString* url, const OVString* host, const OVString* path,
                                    const OVString* headers, uint32_t scheme, OVObject* context,
                                    OVURLConnectionDelegate* delegate, StatusCallback onSuccess,
                                    ErrorCallback onError) {
    // StatusOnly makes perform discard the body, so only the status reaches the callback.
    return startRequest(url, host, path, headers, nullptr, scheme, MethodGET, nullptr,
                        makeCallback(StatusOnly, context, delegate, onSuccess, onError));
}

bool OVURLConnection::requestText(const OVString* url, const OVString* host, const OVString* path,
                                  const OVString* headers, OVArguments* headerList, uint32_t scheme,
                                  uint32_t method, const OVString* body, OVObject* context,
                                  OVURLConnectionDelegate* delegate, TextCallback onSuccess,
                                  ErrorCallback onError) {
    return startRequest(url, host, path, headers, headerList, scheme, method, body,
                        makeCallback(Text, context, delegate, onSuccess, onError));
}

bool OVURLConnection::requestTextBody(const OVString* url, const OVString* host,
                                      const OVString* path, const OVString* headers,
                                      OVArguments* headerList, uint32_t scheme, uint32_t method,
                                      const OVString* body, OVObject* context,
                                      OVURLConnectionDelegate* delegate, BodyCallback onSuccess,
                                      ErrorCallback onError) {
    // Same return type as requestText; the BodyCallback alternative in the variant is what makes
    // handleNotification hand over the UTF-8 bytes instead of widening them.
    return startRequest(url, host, path, headers, headerList, scheme, method, body,
                        makeCallback(Text, context, delegate, onSuccess, onError));
}

bool OVURLConnection::getText(const OVString* url, const OVString* host, const OVString* path,
                              const OVString* headers, OVArguments* headerList, uint32_t scheme,
                              OVObject* context, OVURLConnectionDelegate* delegate,
                              TextCallback onSuccess, ErrorCallback onError) {
    return requestText(url, host, path, headers, headerList, scheme, MethodGET, nullptr, context,
                       delegate, onSuccess, onError);
}

bool OVURLConnection::postText(const OVString* url, const OVString* host, const OVString* path,
                               const OVString* headers, OVArguments* headerList, uint32_t scheme,
                               const OVString* body, OVObject* context,
                               OVURLConnectionDelegate* delegate, TextCallback onSuccess,
                               ErrorCallback onError) {
    return requestText(url, host, path, headers, headerList, scheme, MethodPOST, body, context,
                       delegate, onSuccess, onError);
}

bool OVURLConnection::getTextForURL(const OVString* url, const OVString* headers, OVObject* context,
                                    OVURLConnectionDelegate* delegate, TextCallback onSuccess,
                                    ErrorCallback onError) {
    return startForURL(url, headers, MethodGET,
                       makeCallback(Text, context, delegate, onSuccess, onError));
}

bool OVURLConnection::getTextBodyForURL(const OVString* url, const OVString* headers,
                                        OVObject* context, OVURLConnectionDelegate* delegate,
                                        BodyCallback onSuccess, ErrorCallback onError) {
    return startForURL(url, headers, MethodGET,
                       makeCallback(Text, context, delegate, onSuccess, onError));
}

bool OVURLConnection::getBytes(const OVString* url, const OVString* host, const OVString* path,
                               const OVString* headers, uint32_t scheme, OVObject* context,
                               OVURLConnectionDelegate* delegate, DataCallback onSuccess,
                               ErrorCallback onError) {
    return startRequest(url, host, path, headers, nullptr, scheme, MethodGET, nullptr,
                        makeCallback(Bytes, context, delegate, onSuccess, onError));
}

bool OVURLConnection::getBytesForURL(const OVString* url, const OVString* headers,
                                     OVObject* context, OVURLConnectionDelegate* delegate,
                                     DataCallback onSuccess, ErrorCallback onError) {
    return startForURL(url, headers, MethodGET,
                       makeCallback(Bytes, context, delegate, onSuccess, onError));
}

bool OVURLConnection::send(const OVString* url, const OVString* host, const OVString* path,
                           const OVString* headers, uint32_t scheme, uint32_t method,
                           const OVString* body) {
    // A None record with no callbacks: perform reads and drops the body, and handleNotification
    // delivers nothing for it.
    return startRequest(url, host, path, headers, nullptr, scheme, method, body,
                        makeCallback(None, nullptr, nullptr, {}, nullptr));
}

bool OVURLConnection::sendGet(const OVString* url, const OVString* host, const OVString* path,
                              const OVString* headers, uint32_t scheme) {
    return send(url, host, path, headers, scheme, MethodGET, nullptr);
}

bool OVURLConnection::sendPost(const OVString* url, const OVString* host, const OVString* path,
                               const OVString* headers, uint32_t scheme, const OVString* body) {
    return send(url, host, path, headers, scheme, MethodPOST, body);
}

bool OVURLConnection::sendGetForURL(const OVString* url, const OVString* headers) {
    return startForURL(url, headers, MethodGET, makeCallback(None, nullptr, nullptr, {}, nullptr));
}

namespace {

// A null or empty path returns null without logging, and the download still starts with no file
// attached to the record.
std::unique_ptr<platform::File> createDownloadFile(const OVString* filePath) {
    if (filePath == nullptr || filePath->length() == 0) {
        return nullptr;
    }
    std::filesystem::path path = platform::DeviceRoot::resolve(filePath->utf8());
    auto file = std::make_unique<platform::File>();
    // Parent folders are created first; an existing file is truncated, so a retried download
    // starts from an empty file.
    if (!platform::DeviceRoot::ensureParentFolders(path) ||
        !file->open(path, platform::File::Mode::CreateTruncate)) {
        gLogURLConnection->error(u"Cannot create the download file.");
        return nullptr;
    }
    return file;
}

} // namespace

bool OVURLConnection::download(const OVString* url, const OVString* host, const OVString* path,
                               const OVString* headers, uint32_t scheme, const OVString* filePath,
                               OVObject* context, OVURLConnectionDelegate* delegate,
                               DataCallback onSuccess, ErrorCallback onError) {
    auto record = makeCallback(File, context, delegate, onSuccess, onError);
    record->file = createDownloadFile(filePath);
    return startRequest(url, host, path, headers, nullptr, scheme, MethodGET, nullptr, record);
}

bool OVURLConnection::downloadURL(const OVString* url, const OVString* headers,
                                  const OVString* filePath, OVObject* context,
                                  OVURLConnectionDelegate* delegate, DataCallback onSuccess,
                                  ErrorCallback onError) {
    auto record = makeCallback(File, context, delegate, onSuccess, onError);
    // The file is created before the URL is looked at, as for a pre-split download.
    record->file = createDownloadFile(filePath);
    return startForURL(url, headers, MethodGET, record);
}

bool OVURLConnection::startForURL(const OVString* url, const OVString* headers, uint32_t method,
                                  OVAutoPtr<CallbackData> callback) {
    // A URL that does not split gives false before any thread is taken; the record and its context
    // are released with the callback argument.
    auto parts = platform::HttpUrl::split(narrow(url));
    if (!parts) {
        return false;
    }
    // The port written in the URL is not used: requests go to 80 or 443.
    auto host = OVString::fromNarrow(parts->host);
    auto path = OVString::fromNarrow(parts->pathAndQuery);
    // The original url is passed along unchanged; only host, path and the scheme come from the
    // split.
    return startRequest(url, host.get(), path.get(), headers, nullptr,
                        parts->https ? SchemeHTTPS : SchemeHTTP, method, nullptr,
                        std::move(callback));
}

void OVURLConnection::handleNotification(uint32_t id, OVObject* argument) {
    // Any other notification id, or a missing argument, is ignored.
    if (id != ConnectionComplete || argument == nullptr) {
        return;
    }
    auto* found = dynamic_cast<CallbackData*>(argument);
    // The cast rejects objects that are not request records; the owner check keeps a second
    // connection from delivering this one's records twice.
    if (found == nullptr || found->owner_ != this) {
        return;
    }
    // The callback may drop the last outside reference to the record's context.
    OVAutoPtr<CallbackData> record(found);
    OVObject* context = record->context.get();
    // perform fills data only when a response arrived, whatever its HTTP status; otherwise error
    // holds the HRESULT, or 0 when the URL was empty.
    bool received = record->data.has_value();

    switch (record->returnType) {
    case StatusOnly:
        if (received) {
            call(record->delegate, successOf<StatusCallback>(*record), record->status, context);
        } else {
            call(record->delegate, record->onError, record->error, context);
        }
        break;
    case Text:
        // The view points into the record's string and is valid only during the call.
        if (received && std::holds_alternative<BodyCallback>(record->onSuccess)) {
            call(record->delegate, successOf<BodyCallback>(*record),
                 std::string_view(*record->data), record->status, context);
        } else if (received) {
            // Widened into a local string, so the char16_t pointer handed over is valid only
            // during the call.
            std::u16string text = platform::TextCodec::utf8ToUtf16(*record->data);
            call(record->delegate, successOf<TextCallback>(*record), text.c_str(), record->status,
                 context);
        } else {
            call(record->delegate, record->onError, record->error, context);
        }
        break;
    case File: {
        // The file is complete (or abandoned) before anyone hears of it.
        if (record->file) {
            // Closed before the callback so the receiver finds the whole file flushed on disk.
            record->file->close();
            record->file.reset();
        }
        if (received) {
            // length here is the announced length, not the bytes written, so a receiver can
            // compare it against the file size.
            call(record->delegate, successOf<DataCallback>(*record),
                 static_cast<const uint8_t*>(nullptr),
                 static_cast<const uint32_t*>(&record->length), record->status, context);
        } else {
            call(record->delegate, record->onError, record->error, context);
        }
        break;
    }
    case Bytes:
        if (received) {
            // data points into the record's body, which lives only as long as the record; the
            // receiver must copy what it keeps.
            call(record->delegate, successOf<DataCallback>(*record),
                 reinterpret_cast<const uint8_t*>(record->data->data()),
                 static_cast<const uint32_t*>(&record->length), record->status, context);
        } else {
            call(record->delegate, record->onError, record->error, context);
        }
        break;
    case None:
        break;
    default:
        // Reached only for a returnType outside the enum; nothing is delivered.
        gLogURLConnection->error(u"handleNotification: unknown return type.");
        break;
    }
}

OVAutoPtr<OVString> OVURLConnection::getCookie(const OVString* url, const OVString* name) {
    std::string cookies = platform::HttpCookies::cookieString(narrow(url));
    // Example: cookies "XA=1; A=2" and name "A": at 0 "XA" does not match, the next "; " moves at
    // to 6, "A=" matches there, and the value "2" runs to the end.
    std::string wanted = narrow(name) + "=";
    // Match whole entries only: searching the plain text for "A=" would also find the
    // end of another cookie's name ("XA=").
    size_t at = 0;
    // The size check makes an empty name (wanted is only "=") return the empty string; the loop
    // otherwise ends by return or break.
    while (!cookies.empty() && wanted.size() > 1) {
        if (cookies.compare(at, wanted.size(), wanted) == 0) {
            size_t start = at + wanted.size();
            size_t end = cookies.find(';', start);
            return OVString::fromNarrow(std::string_view(cookies).substr(
                start, end == std::string::npos ? std::string::npos : end - start));
        }
        size_t next = cookies.find("; ", at);
        if (next == std::string::npos) {
            break;
        }
        at = next + 2;
    }
    // An absent cookie and one with an empty value give the same result: a new empty string, never
    // null.
    return OVString::copy(u"");
}

uint32_t OVURLConnection::clearCookies(const OVString* url) {
    std::u16string_view urlText = OVString::viewOf(url);
    std::u16string expiry(kExpiry);
    std::u16string domainVariant = expiry;
    size_t dot = urlText.find(u'.');
    if (dot != std::u16string_view::npos) {
        domainVariant += u"; domain=";
        domainVariant += urlText.substr(dot);
    }
    std::string site = narrow(url);
    std::string expiryText = platform::TextCodec::utf16ToUtf8(expiry);
    std::string domainText = platform::TextCodec::utf16ToUtf8(domainVariant);

    std::string cookies = platform::HttpCookies::cookieString(site);
    uint32_t entries = 0;
    size_t at = 0;
    while (at < cookies.size()) {
        // Example: "a=1; flag; b=2" yields the names "a", "flag" and "b"; a name without a value
        // ends at its ';'.
        size_t nameEnd = cookies.find_first_of("=;", at);
        std::string name =
            cookies.substr(at, nameEnd == std::string::npos ? std::string::npos : nameEnd - at);
        if (!name.empty()) {
            // Once as a cookie of the host, once as a cookie of its domain: either may
            // be the one the site set. A variant the store refuses changes nothing.
            (void)platform::HttpCookies::setCookie(site, name, expiryText);
            (void)platform::HttpCookies::setCookie(site, name, domainText);
            // Counts attempts, not entries the store accepted: "a=1; b=2" returns 4.
            entries += 2;
        }
        // When the name stopped at '=', the entry ends at the next ';' after the value; a missing
        // ';' means this was the last entry.
        size_t semicolon = nameEnd == std::string::npos ? std::string::npos
                           : cookies[nameEnd] == ';'    ? nameEnd
                                                        : cookies.find(';', nameEnd);
        if (semicolon == std::string::npos) {
            break;
        }
        at = semicolon + 1;
        // Skips the space of the "; " separator so the next name does not start with it.
        while (at < cookies.size() && cookies[at] == ' ') {
            ++at;
        }
    }
    return entries;
}
