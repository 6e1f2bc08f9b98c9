// The store and support endpoints of OVWebServices: upgrade offers, upgrade and
// cancellation, and the log upload.
#include "foundation/OVDeviceIdentity.h"
#include "foundation/OVLogMask.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVCancelUpgradeResponseXMLParser.h"
#include "model/OVSubscriptionOffersXMLParser.h"
#include "model/OVUpgradeResponseXMLParser.h"
#include "net/OVWebServices.h"
#include "platform/fs/DeviceRoot.h"
#include "platform/fs/File.h"
#include "platform/text/TextCodec.h"

#include <string>

namespace {

// The log rotates long before this; the cap only bounds what a damaged file can cost.
constexpr size_t kMaxLogBytes = 8u << 20;

std::u16string_view viewOf(const OVAutoPtr<OVString>& text) {
    return OVString::viewOf(text.get());
}

bool isEmpty(const OVAutoPtr<OVString>& text) {
    return !text || text->length() == 0;
}

// The request context is an OVInteger set to 1 or 0 by fetchUpgradeOffers and upgrade. Only the
// upgrade callbacks read it, where non-zero means a cancellation.
bool isCancel(const OVObject* context) {
    auto* flag = dynamic_cast<const OVInteger*>(context);
    return flag != nullptr && flag->intValue() != 0;
}

// A log file's text up to its first 0 byte; empty when it is missing or unreadable.
std::u16string logText(std::string_view devicePath) {
    // Reads at most kMaxLogBytes from the path under the device root. A missing or unreadable file
    // gives empty text, so the upload still goes with just its headings.
    std::optional<std::string> bytes =
        platform::File::readAll(platform::DeviceRoot::resolve(devicePath), kMaxLogBytes);
    if (!bytes) {
        return {};
    }
    std::string_view text(*bytes);
    // Everything from the first zero byte on is dropped; for example, the bytes ab, 0, cd give the
    // text ab.
    size_t zero = text.find('\0');
    if (zero != std::string_view::npos) {
        text = text.substr(0, zero);
    }
    return platform::TextCodec::utf8ToUtf16(text);
}

void logURL(const OVString* url) {
    std::u16string line = u"url=";
    // The URL is written to the log only after passing through OVLogMask::text.
    line += OVLogMask::text(OVString::viewOf(url));
    gLogWebServices->debug(OVString::copy(line));
}

} // namespace

// --- upgrade offers ---

void OVWebServices::fetchUpgradeOffers(bool subscriptionInfo) {
    Request request;
    request.host = Store;
    // subscriptionInfo chooses both the endpoint and the context flag set below.
    request.path =
        subscriptionInfo ? u"store/api/SubscriptionInfo.do" : u"store/api/UpgradeOffers.do";
    request.query = OVMake<OVArguments>();
    request.query->add(u"account", viewOf(accountId_));
    request.query->add(u"api", u"embedded");
    request.query->add(u"client", u"winmo");
    OVAutoPtr<OVString> carrier = OVDeviceIdentity::carrier();
    // partner and msisdn are sent only when the device reports a non-empty carrier and phone
    // number.
    if (!isEmpty(carrier)) {
        request.query->add(u"partner", carrier->view());
    }
    OVAutoPtr<OVString> phoneNumber = OVDeviceIdentity::phoneNumber();
    if (!isEmpty(phoneNumber)) {
        request.query->add(u"msisdn", phoneNumber->view());
    }
    request.context = OVMake<OVInteger>(subscriptionInfo ? 1 : 0);
    logURL(requestURL(request).get());
    if (!startTextBody(request,
                       OVURLConnection::callback(&OVWebServices::onFetchUpgradeOffersSuccess),
                       OVURLConnection::callback(&OVWebServices::onFetchUpgradeOffersError))) {
        reportNotStarted(u"fetchUpgradeOffers",
                         OVURLConnection::callback(&OVWebServices::onFetchUpgradeOffersError),
                         request.context.get());
    }
}

// The status is not read. A body that fails to parse posts UpgradeOffersFailure with no payload.
void OVWebServices::onFetchUpgradeOffersSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onFetchUpgradeOffersSuccess");
    OVSubscriptionOffersXMLParser parser;
    if (parsedWhole(parser, parser.parseUtf8(body))) {
        post(UpgradeOffersSuccess, parser.subscriptionOffers().get());
    } else {
        post(UpgradeOffersFailure, nullptr);
    }
}

void OVWebServices::onFetchUpgradeOffersError(uint32_t, OVObject*) {
    gLogWebServices->error(u"onFetchUpgradeOffersError");
    post(UpgradeOffersFailureNetwork, nullptr);
}

// --- upgrade and cancellation ---

void OVWebServices::upgrade(const OVString* parameters, bool, bool useHttps, bool cancel) {
    Request request;
    request.scheme = useHttps ? OVURLConnection::SchemeHTTPS : OVURLConnection::SchemeHTTP;
    request.host = Store;
    request.path = cancel ? u"store/api/Cancel.do?" : u"store/api/Upgrade.do?";
    request.method = OVURLConnection::MethodPOST;
    // The token is appended with &, so parameters are expected as form-encoded pairs. For example,
    // a=1 becomes a=1&wstoken= followed by the token.
    std::u16string body(OVString::viewOf(parameters));
    body += u"&wstoken=";
    body += viewOf(token_);
    request.body = OVString::copy(body);
    request.headerList = OVMake<OVArguments>();
    request.headerList->add(u"Content-Type", u"application/x-www-form-urlencoded");
    OVAutoPtr<OVString> phoneNumber = OVDeviceIdentity::phoneNumber();
    if (!isEmpty(phoneNumber)) {
        request.headerList->add(u"x-msisdn", phoneNumber->view());
    }
    // The cancel flag travels as the context, so one pair of callbacks serves both upgrade and
    // cancellation.
    request.context = OVMake<OVInteger>(cancel ? 1 : 0);
    logURL(requestURL(request).get());
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onUpgradeSuccess),
                       OVURLConnection::callback(&OVWebServices::onUpgradeError))) {
        reportNotStarted(u"upgrade", OVURLConnection::callback(&OVWebServices::onUpgradeError),
                         request.context.get());
    }
}

void OVWebServices::onUpgradeSuccess(std::string_view body, uint32_t, OVObject* context) {
    // Cancellation answers go through the cancel parser and are posted under the CancelUpgrade
    // notifications.
    if (isCancel(context)) {
        gLogWebServices->info(u"onUpgradeSuccess cancel");
        OVCancelUpgradeResponseXMLParser parser;
        if (parsedWhole(parser, parser.parseUtf8(body))) {
            post(CancelUpgradeResponseSuccess, parser.cancelUpgradeResponse().get());
        } else {
            post(CancelUpgradeResponseFailure, nullptr);
        }
        return;
    }
    gLogWebServices->info(u"onUpgradeSuccess upgrade");
    OVUpgradeResponseXMLParser parser;
    if (parsedWhole(parser, parser.parseUtf8(body))) {
        post(UpgradeResponseSuccess, parser.upgradeResponse().get());
    } else {
        post(UpgradeResponseFailure, nullptr);
    }
}

void OVWebServices::onUpgradeError(uint32_t, OVObject* context) {
    if (isCancel(context)) {
        gLogWebServices->error(u"onUpgradeError cancel");
        post(CancelUpgradeResponseFailureNetwork, nullptr);
    } else {
        gLogWebServices->error(u"onUpgradeError upgrade");
        post(UpgradeResponseFailureNetwork, nullptr);
    }
}

// --- log upload ---

OVAutoPtr<OVString> OVWebServices::logUploadBody(const OVString* deviceId) {
    // Each part opens with CRLF, two dashes, the boundary and CRLF; the closing delimiter adds two
    // trailing dashes after the boundary.
    const std::u16string boundary(kLogBoundary);
    const std::u16string part = u"\r\n--" + boundary + u"\r\n";
    std::u16string body = part;
    body += u"Content-Disposition: form-data; name=\"deviceId\"\r\n\r\n";
    body += OVString::viewOf(deviceId);
    body += part;
    body += u"Content-Disposition: form-data; name=\"devicetype\"\r\n\r\nwinmo";
    body += part;
    body += u"Content-Disposition: form-data; name=\"deviceLog\"; filename=\"device.log\"\r\n"
            u"Content-Type: application/octet-stream\r\n\r\n";
    // The backup log comes first, then the main log, each under its own heading; either may be
    // empty.
    body += u"BACK LOGFILE\n--------------------";
    body += logText("\\Temp\\orvella.log.BAK");
    body += u"\n\nMAIN LOGFILE\n--------------------";
    body += logText("\\Temp\\orvella.log");
    body += u"\n\nLOG END\n--------------------";
    body += u"\r\n--" + boundary + u"--";
    return OVString::copy(body);
}

void OVWebServices::uploadLog() {
    Request request;
    // The body is the device's log: it goes over TLS even before there is a token.
    request.scheme = OVURLConnection::SchemeHTTPS;
    request.path = u"wsv1/vombel/logupload";
    request.method = OVURLConnection::MethodPOST;
    // Both log files are read into memory while the body is built, before the request starts.
    request.body = logUploadBody(OVDeviceIdentity::deviceId().get());
    // The body is the log itself: writing it into the log would double the log with
    // every upload.
    request.logBody = false;
    request.headerList = OVMake<OVArguments>();
    // The header names the same kLogBoundary that separates the body's parts.
    request.headerList->add(u"Content-Type",
                            std::u16string(u"multipart/form-data; boundary=") + kLogBoundary);
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onUploadLogSuccess),
                       OVURLConnection::callback(&OVWebServices::onUploadLogError))) {
        reportNotStarted(u"uploadLog", OVURLConnection::callback(&OVWebServices::onUploadLogError),
                         request.context.get());
    }
}

void OVWebServices::onUploadLogSuccess(std::string_view, uint32_t status, OVObject*) {
    // Any status other than 200 posts UploadLogFailure.
    post(status == 200 ? UploadLogSuccess : UploadLogFailure, nullptr);
}

void OVWebServices::onUploadLogError(uint32_t, OVObject*) {
    post(UploadLogFailureNetwork, nullptr);
}
