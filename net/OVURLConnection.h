#pragma once

#include "foundation/OVArguments.h"
#include "foundation/OVAutoPtr.h"
#include "foundation/OVObject.h"
#include "foundation/OVString.h"
#include "foundation/notify/OVNotificationDelegate.h"
#include "net/OVURLConnectionDelegate.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <variant>
#include <vector>

namespace platform {
class File;
}

// Runs every HTTP and HTTPS exchange of the client on a pool of worker threads and hands
// each outcome back to the requester on the main thread.
//
// Request operations are called on the main thread and return at once: true when a
// worker took the request (its outcome will be delivered), false when it could not be
// started (nothing will ever be delivered, so the caller must report the failure itself:
// the results may not be ignored). A start fails when a by-URL address is not an absolute
// http or https URL with a host, or when no worker thread can be created; a pre-split
// request whose URL is empty still starts and ends in the error callback with 0.
//
// Every exchange that produced a response is a success whatever its HTTP status; only
// transport failures reach the error callback, with an HRESULT-style error value. The
// pool only grows and reuses the most recently idled thread first; its threads are ended
// (and joined) when the connection goes.
class OVURLConnection : public OVNotificationDelegate {
public:
    enum ReturnType : uint32_t { StatusOnly = 0, Text = 1, File = 2, Bytes = 3, None = 4 };
    enum Scheme : uint32_t { SchemeHTTP = 3, SchemeHTTPS = 4 };
    enum Method : uint32_t { MethodGET = 0, MethodPOST = 1 };

    using StatusCallback = void (OVURLConnectionDelegate::*)(uint32_t status, OVObject* context);
    using TextCallback = void (OVURLConnectionDelegate::*)(const char16_t* text, uint32_t status,
                                                           OVObject* context);
    // A text response as the body's own UTF-8 bytes, valid during the call: for receivers
    // that read the body (parsers) instead of keeping it, so it is never widened.
    using BodyCallback = void (OVURLConnectionDelegate::*)(std::string_view body, uint32_t status,
                                                           OVObject* context);
    // For a download to a file, data is null and length points at the body length the
    // server announced (0 when it announced none), so that the receiver can tell a
    // whole file from a short one.
    using DataCallback = void (OVURLConnectionDelegate::*)(const uint8_t* data,
                                                           const uint32_t* length, uint32_t status,
                                                           OVObject* context);
    using ErrorCallback = void (OVURLConnectionDelegate::*)(uint32_t error, OVObject* context);

    // A member function of a delegate class as the callback type of the same signature.
    template <class T, class... Args>
    static auto callback(void (T::*member)(Args...)) {
        return static_cast<void (OVURLConnectionDelegate::*)(Args...)>(member);
    }

    // The header that carries the token. A redirect to another host goes without it.
    static constexpr char kAuthorizationHeader[] = "VUZ-Authorization";

    // The user agent of every request.
    static constexpr char16_t kUserAgent[] = u"##_unknown_unknown_unknown_winmo_en_1.0.154_ORV000";

    // One per request: what the requester wants and, once the exchange is over, what
    // came of it. Crosses from the worker to the main thread inside the notification.
    class CallbackData : public OVObject {
    public:
        using SuccessCallback =
            std::variant<std::monostate, StatusCallback, TextCallback, DataCallback, BodyCallback>;

        ReturnType returnType = None;
        OVAutoPtr<OVObject> context;
        // Not owned: the requester keeps it alive until the outcome has been delivered.
        OVURLConnectionDelegate* delegate = nullptr;
        SuccessCallback onSuccess;
        ErrorCallback onError = nullptr;
        // The open file of a download; null when none or when it could not be created.
        std::unique_ptr<platform::File> file;
        uint32_t error = 0;
        uint32_t status = 0;
        // The response body; nothing when no response was received.
        std::optional<std::string> data;
        uint32_t length = 0;

        ~CallbackData() override;

    private:
        friend class OVURLConnection;
        // The connection that delivers this record.
        const OVURLConnection* owner_ = nullptr;
    };

    // One per worker thread.
    class ThreadData : public OVObject {
    public:
        ~ThreadData() override;

        // Auto-reset wake-up: signal() wakes the thread once.
        void signal();
        // Waits for a signal; false when the thread is asked to end instead.
        bool wait();

        std::thread thread;
        OVAutoPtr<const OVString> url;
        OVAutoPtr<const OVString> host;
        OVAutoPtr<const OVString> path;
        OVAutoPtr<const OVString> headers;
        OVAutoPtr<OVArguments> headerList;
        uint32_t scheme = SchemeHTTP;
        uint32_t method = MethodGET;
        OVAutoPtr<const OVString> body;
        OVAutoPtr<CallbackData> callback;

    private:
        friend class OVURLConnection;
        // Guards the request fields while they are written and cleared.
        std::mutex eventMutex_;
        // The wake-up itself: a futex-backed flag, so waking a worker takes no lock
        // round-trip with it. The release store publishes the request fields.
        // A word, not a flag: the wait and the wake-up then use the futex of this very word.
        // A flag shares a futex with unrelated waiters (every wake-up wakes them all).
        std::atomic<uint32_t> signalled_{0};
        std::atomic<bool> stop_{false};
        // Ends a running exchange early when the connection shuts down.
        std::atomic<bool> abort_{false};
    };

    // The process's connection layer, created on first use.
    static OVURLConnection* instance();

    // A separate connection (tests). It observes ConnectionComplete on the default
    // notification centre and delivers only the records of its own requests.
    OVURLConnection();
    ~OVURLConnection();
    OVURLConnection(const OVURLConnection&) = delete;
    OVURLConnection& operator=(const OVURLConnection&) = delete;

    // --- requests; scheme is 3 (HTTP) or 4 (HTTPS), method 0 (GET) or 1 (POST) ---

    [[nodiscard]] bool requestStatus(const OVString* url, const OVString* host,
                                     const OVString* path, const OVString* headers, uint32_t scheme,
                                     OVObject* context, OVURLConnectionDelegate* delegate,
                                     StatusCallback onSuccess, ErrorCallback onError);
    [[nodiscard]] bool requestText(const OVString* url, const OVString* host, const OVString* path,
                                   const OVString* headers, OVArguments* headerList,
                                   uint32_t scheme, uint32_t method, const OVString* body,
                                   OVObject* context, OVURLConnectionDelegate* delegate,
                                   TextCallback onSuccess, ErrorCallback onError);
    // The same, the body handed over as UTF-8 bytes.
    [[nodiscard]] bool requestTextBody(const OVString* url, const OVString* host,
                                       const OVString* path, const OVString* headers,
                                       OVArguments* headerList, uint32_t scheme, uint32_t method,
                                       const OVString* body, OVObject* context,
                                       OVURLConnectionDelegate* delegate, BodyCallback onSuccess,
                                       ErrorCallback onError);
    [[nodiscard]] bool getText(const OVString* url, const OVString* host, const OVString* path,
                               const OVString* headers, OVArguments* headerList, uint32_t scheme,
                               OVObject* context, OVURLConnectionDelegate* delegate,
                               TextCallback onSuccess, ErrorCallback onError);
    [[nodiscard]] bool postText(const OVString* url, const OVString* host, const OVString* path,
                                const OVString* headers, OVArguments* headerList, uint32_t scheme,
                                const OVString* body, OVObject* context,
                                OVURLConnectionDelegate* delegate, TextCallback onSuccess,
                                ErrorCallback onError);
    [[nodiscard]] bool getTextForURL(const OVString* url, const OVString* headers,
                                     OVObject* context, OVURLConnectionDelegate* delegate,
                                     TextCallback onSuccess, ErrorCallback onError);
    [[nodiscard]] bool getTextBodyForURL(const OVString* url, const OVString* headers,
                                         OVObject* context, OVURLConnectionDelegate* delegate,
                                         BodyCallback onSuccess, ErrorCallback onError);
    [[nodiscard]] bool getBytes(const OVString* url, const OVString* host, const OVString* path,
                                const OVString* headers, uint32_t scheme, OVObject* context,
                                OVURLConnectionDelegate* delegate, DataCallback onSuccess,
                                ErrorCallback onError);
    [[nodiscard]] bool getBytesForURL(const OVString* url, const OVString* headers,
                                      OVObject* context, OVURLConnectionDelegate* delegate,
                                      DataCallback onSuccess, ErrorCallback onError);
    [[nodiscard]] bool send(const OVString* url, const OVString* host, const OVString* path,
                            const OVString* headers, uint32_t scheme, uint32_t method,
                            const OVString* body);
    [[nodiscard]] bool sendGet(const OVString* url, const OVString* host, const OVString* path,
                               const OVString* headers, uint32_t scheme);
    [[nodiscard]] bool sendPost(const OVString* url, const OVString* host, const OVString* path,
                                const OVString* headers, uint32_t scheme, const OVString* body);
    [[nodiscard]] bool sendGetForURL(const OVString* url, const OVString* headers);
    // filePath is a device path ("\Temp\OrvellaRadio.CAB"); the file is created (or
    // truncated) before the request is handed over.
    [[nodiscard]] bool download(const OVString* url, const OVString* host, const OVString* path,
                                const OVString* headers, uint32_t scheme, const OVString* filePath,
                                OVObject* context, OVURLConnectionDelegate* delegate,
                                DataCallback onSuccess, ErrorCallback onError);
    [[nodiscard]] bool downloadURL(const OVString* url, const OVString* headers,
                                   const OVString* filePath, OVObject* context,
                                   OVURLConnectionDelegate* delegate, DataCallback onSuccess,
                                   ErrorCallback onError);

    [[nodiscard]] bool startRequest(const OVString* url, const OVString* host, const OVString* path,
                                    const OVString* headers, OVArguments* headerList,
                                    uint32_t scheme, uint32_t method, const OVString* body,
                                    OVAutoPtr<CallbackData> callback);

    // The observer of ConnectionComplete: calls the requester's callback.
    void handleNotification(uint32_t id, OVObject* argument);

    // --- cookies of the process's cookie store ---

    // The value of the cookie name that a request to url would carry, or an empty string.
    OVAutoPtr<OVString> getCookie(const OVString* url, const OVString* name);
    // Expires every cookie a request to url would carry: each name is set twice, once for
    // the host and once for the domain of url. Returns the number of cookie entries set.
    uint32_t clearCookies(const OVString* url);

    // --- for tests ---
    size_t threadCount() const;
    size_t idleThreadCount() const;
    // The idle threads, the next one to be reused last.
    std::vector<const ThreadData*> idleThreads() const;

    // The platform's last-error code in HRESULT form: 0 and negative values stay, any
    // other code c becomes (c & 0xFFFF) | 0x80070000.
    static uint32_t hresultFromError(uint32_t code);

private:
    struct Target;
    bool startForURL(const OVString* url, const OVString* headers, uint32_t method,
                     OVAutoPtr<CallbackData> callback);
    static OVAutoPtr<CallbackData> makeCallback(ReturnType type, OVObject* context,
                                                OVURLConnectionDelegate* delegate,
                                                CallbackData::SuccessCallback onSuccess,
                                                ErrorCallback onError);
    void workerLoop(OVAutoPtr<ThreadData> data);
    static void perform(ThreadData& data);

    mutable std::mutex poolMutex_;
    std::vector<OVAutoPtr<ThreadData>> idle_;
    // Every thread ever started, so that the destructor can end and join them all.
    std::vector<OVAutoPtr<ThreadData>> threads_;
};
