// The worker side of the connection layer: the pool of threads, and one exchange.

#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationCenter.h"
#include "foundation/notify/OVNotificationId.h"
#include "net/OVURLConnection.h"
#include "platform/fs/File.h"
#include "platform/http/HttpSession.h"
#include "platform/text/TextCodec.h"

#include <cstdint>
#include <string_view>

namespace {

bool validHeaderLine(std::string_view line) {
    size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos) {
        return false;
    }
    // A line break or NUL inside a header would let the text add lines of its own.
    return line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// Header text made of complete "Name: value\r\n" lines, then the pairs of the list, each as
// a line "name: value". A line that is not a header is logged and skipped.
std::vector<std::string> headerLines(const OVString* headers, const OVArguments* headerList) {
    std::vector<std::string> lines;
    auto add = [&lines](std::string line) {
        if (validHeaderLine(line)) {
            lines.push_back(std::move(line));
        } else {
            gLogURLConnection->error(u"HttpAddRequestHeaders failed.");
        }
    };
    std::string text = headers != nullptr ? headers->utf8() : std::string();
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (!line.empty()) {
            add(std::move(line));
        }
        if (end == std::string::npos) {
            break;
        }
        at = end + 2;
    }
    if (headerList != nullptr) {
        for (const OVAutoPtr<OVKeyValuePair>& pair : *headerList) {
            auto* name = pair ? dynamic_cast<const OVString*>(pair->key.get()) : nullptr;
            auto* value = pair ? dynamic_cast<const OVString*>(pair->value.get()) : nullptr;
            add((name ? name->utf8() : std::string()) + ": " + (value ? value->utf8() : ""));
        }
    }
    return lines;
}

} // namespace

OVURLConnection::ThreadData::~ThreadData() = default;

void OVURLConnection::ThreadData::signal() {
    signalled_.store(1, std::memory_order_release);
    signalled_.notify_one();
}

bool OVURLConnection::ThreadData::wait() {
    for (;;) {
        if (stop_.load(std::memory_order_acquire)) {
            return false;
        }
        if (signalled_.exchange(0, std::memory_order_acq_rel)) {
            // A stop that came with the wake-up still wins.
            return !stop_.load(std::memory_order_acquire);
        }
        signalled_.wait(0, std::memory_order_acquire);
    }
}

OVURLConnection::~OVURLConnection() {
    OVNotificationCenter::defaultCenter()->removeObserver(ConnectionComplete, this,
                                                          &OVURLConnection::handleNotification, 1);
    std::vector<OVAutoPtr<ThreadData>> threads;
    {
        std::lock_guard<std::mutex> guard(poolMutex_);
        threads = threads_;
    }
    // A busy worker abandons its exchange, posts its outcome as usual, and then sees the
    // stop request instead of waiting for more work.
    for (const OVAutoPtr<ThreadData>& data : threads) {
        data->abort_.store(true, std::memory_order_relaxed);
        data->stop_.store(true, std::memory_order_release);
        data->signal();
    }
    for (const OVAutoPtr<ThreadData>& data : threads) {
        if (data->thread.joinable()) {
            data->thread.join();
        }
    }
}

bool OVURLConnection::startRequest(const OVString* url, const OVString* host, const OVString* path,
                                   const OVString* headers, OVArguments* headerList,
                                   uint32_t scheme, uint32_t method, const OVString* body,
                                   OVAutoPtr<CallbackData> callback) {
    OVAutoPtr<ThreadData> data;
    {
        std::lock_guard<std::mutex> guard(poolMutex_);
        if (!idle_.empty()) {
            gLogURLConnection->debug(u"Reuse thread");
            data = std::move(idle_.back());
            idle_.pop_back();
        }
    }
    if (!data) {
        gLogURLConnection->debug(u"New thread");
        data = OVMake<ThreadData>();
        try {
            data->thread = std::thread(&OVURLConnection::workerLoop, this, data);
        } catch (const std::system_error& failure) {
            gLogURLConnection->error(
                OVString::format("Cannot create a worker thread: %s", failure.what()));
            return false;
        }
        std::lock_guard<std::mutex> guard(poolMutex_);
        threads_.push_back(data);
    }
    if (callback) {
        callback->owner_ = this;
    }
    // Written before the wake-up; the event's lock hands them to the worker.
    {
        std::lock_guard<std::mutex> guard(data->eventMutex_);
        data->url = url;
        data->host = host;
        data->path = path;
        data->headers = headers;
        data->headerList = headerList;
        data->scheme = scheme;
        data->method = method;
        data->body = body;
        data->callback = std::move(callback);
    }
    data->signal();
    return true;
}

void OVURLConnection::workerLoop(OVAutoPtr<ThreadData> data) {
    for (;;) {
        if (!data->wait()) {
            return;
        }
        gLogURLConnection->debug(u"Thread has awoken");
        perform(*data);
        OVAutoPtr<CallbackData> callback;
        {
            std::lock_guard<std::mutex> guard(data->eventMutex_);
            callback = std::move(data->callback);
            data->url = nullptr;
            data->host = nullptr;
            data->path = nullptr;
            data->headers = nullptr;
            data->headerList = nullptr;
            data->body = nullptr;
        }
        // Back in the pool before anyone hears of the outcome: a callback that starts the
        // next request then finds this thread idle. Returned after the post, the thread
        // could still be on its way back when the main thread asks, and the pool would
        // grow a thread (or the two would meet on the pool's lock) for no reason.
        {
            std::lock_guard<std::mutex> guard(poolMutex_);
            idle_.push_back(data);
        }
        if (callback) {
            OVNotificationCenter::defaultCenter()->postNotification(ConnectionComplete,
                                                                    callback.get());
        }
        callback = nullptr;
    }
}

void OVURLConnection::perform(ThreadData& data) {
    // One libcurl handle per worker, kept for the thread's life.
    thread_local platform::HttpSession session;

    CallbackData* record = data.callback.get();
    if (OVString::viewOf(data.url.get()).empty()) {
        // Nothing to fetch (the URL could not be composed): the error stays 0.
        return;
    }

    platform::HttpRequest request;
    request.https = data.scheme == SchemeHTTPS;
    request.port = request.https ? 443 : 80;
    request.host = data.host ? data.host->utf8() : std::string();
    request.path = data.path ? data.path->utf8() : std::string();
    request.post = data.method == MethodPOST;
    if (request.post && data.body) {
        request.body = data.body->utf8();
    }
    request.headerLines = headerLines(data.headers.get(), data.headerList.get());
    request.credentialHeaders = {kAuthorizationHeader};
    request.userAgent = platform::TextCodec::utf16ToUtf8(kUserAgent);
    request.abort = &data.abort_;

    ReturnType type = record != nullptr ? record->returnType : None;
    switch (type) {
    case Text:
    case Bytes:
        request.bodyHandling = platform::HttpRequest::Body::Keep;
        break;
    case File:
        request.bodyHandling = platform::HttpRequest::Body::ToFile;
        request.file = record->file.get();
        break;
    default:
        // Nobody looks at these bodies: read and dropped, never held in memory.
        request.bodyHandling = platform::HttpRequest::Body::Discard;
        break;
    }

    gLogURLConnection->debug(u"InternetReadFile...");
    platform::HttpResponse response = session.perform(request);
    if (response.received) {
        gLogURLConnection->debug(u"InternetReadFile complete");
    } else {
        gLogURLConnection->debug(
            OVString::format("Request failed: %s (%u)", response.detail.c_str(), response.error));
    }
    if (record == nullptr) {
        return;
    }
    if (response.received) {
        record->status = response.status;
        if (type == File) {
            bool fits = response.announcedLength >= 0 && response.announcedLength <= UINT32_MAX;
            record->length = fits ? static_cast<uint32_t>(response.announcedLength) : 0;
        } else {
            record->length = static_cast<uint32_t>(response.body.size());
        }
        record->data = std::move(response.body);
    } else {
        record->error = hresultFromError(response.error);
    }
}

size_t OVURLConnection::threadCount() const {
    std::lock_guard<std::mutex> guard(poolMutex_);
    return threads_.size();
}

size_t OVURLConnection::idleThreadCount() const {
    std::lock_guard<std::mutex> guard(poolMutex_);
    return idle_.size();
}

std::vector<const OVURLConnection::ThreadData*> OVURLConnection::idleThreads() const {
    std::lock_guard<std::mutex> guard(poolMutex_);
    std::vector<const ThreadData*> list;
    for (const OVAutoPtr<ThreadData>& data : idle_) {
        list.push_back(data.get());
    }
    return list;
}
