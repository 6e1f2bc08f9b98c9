/*
 * Fetches a page's text through the connection layer and reports the outcome to a Completion. Each
 * fetch makes a FetchRequest that is both the request's context and its delegate. The connection
 * calls onTextSuccess or onTextError, and both go through finish.
 */
#include "app/OVWebViewURLFetcher.h"

#include "net/OVURLConnection.h"
#include "net/OVURLConnectionDelegate.h"

namespace {

// One request: the connection keeps it (as the request's context) until the outcome is
// delivered, and it is also the delegate the outcome is delivered to.
class FetchRequest : public OVObject, public OVURLConnectionDelegate {
public:
    explicit FetchRequest(IWebViewFetcher::Completion completion)
        : completion_(std::move(completion)) {}

    void onTextSuccess(const char16_t* text, uint32_t status, OVObject*) {
        finish(true, status, OVString::copy(text));
    }
    void onTextError(uint32_t, OVObject*) { finish(false, 0, nullptr); }

private:
    void finish(bool ok, uint32_t status, OVAutoPtr<OVString> text) {
        // The completion is moved out and cleared before it runs, so it runs at most once even if
        // a second callback arrives. A failure passes false, status 0 and a null text.
        IWebViewFetcher::Completion completion = std::move(completion_);
        completion_ = nullptr;
        if (completion) {
            completion(ok, status, std::move(text));
        }
    }

    IWebViewFetcher::Completion completion_;
};

} // namespace

OVWebViewURLFetcher::OVWebViewURLFetcher(OVURLConnection* connection) : connection_(connection) {}

bool OVWebViewURLFetcher::fetch(const OVString* url, Completion completion) {
    // A null connection given at construction means the process-wide instance, looked up again on
    // each fetch.
    OVURLConnection* connection =
        connection_ != nullptr ? connection_ : OVURLConnection::instance();
    auto request = OVMake<FetchRequest>(std::move(completion));
    return connection->getTextForURL(url, nullptr, request.get(), request.get(),
                                     OVURLConnection::callback(&FetchRequest::onTextSuccess),
                                     OVURLConnection::callback(&FetchRequest::onTextError));
}
