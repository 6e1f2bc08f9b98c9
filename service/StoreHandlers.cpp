/*
 * Routes store, terms, update-package and log-upload requests by host and path, and builds their
 * answers. Store API answers are documents made by storeDocument: a root element with a numeric
 * code attribute and optional child elements. Most of them pass no HTTP status to setXml, and only
 * bad or unauthenticated upgrade and cancel posts also set one. offers and upgradeOrCancel
 * authenticate the caller through the shared context and treat tier 5 and above as subscribed.
 * Upgrade and cancel write the new tier before recording the action. Paths not handled return
 * false so the request can go elsewhere.
 */
#include "service/StoreHandlers.h"

#include "service/FormBody.h"
#include "service/Multipart.h"
#include "service/StorePages.h"
#include "service/XmlText.h"

namespace service {

namespace {

// The text is escaped and the location defaults to top-center; every store error answer is built
// with this.
std::string errorElement(const std::string& text, const std::string& location = "top-center") {
    return "<error" + XmlText::attribute("icon", "alert.png") +
           XmlText::attribute("icon-location", location) + ">" + XmlText::escape(text) + "</error>";
}

// root and children are inserted unescaped, so children must already be XML. For example,
// ("cancelResponse", 0, "") gives the declaration and then <cancelResponse
// code="0"></cancelResponse>.
std::string storeDocument(const std::string& root, int code, const std::string& children) {
    return XmlText::declaration() + "<" + root + XmlText::attribute("code", std::to_string(code)) +
           ">" + children + "</" + root + ">\n";
}

} // namespace

bool StoreHandlers::handle(const ServiceRequest& request, ServiceResponse& response) {
    // On the store host the four API paths are answered here. Any other path goes to page(), whose
    // false result passes the request on.
    if (request.host == ServiceHost::Store) {
        if (request.path == "store/api/UpgradeOffers.do") {
            offers(request, response, false);
        } else if (request.path == "store/api/SubscriptionInfo.do") {
            offers(request, response, true);
        } else if (request.path == "store/api/Upgrade.do") {
            upgradeOrCancel(request, response, false);
        } else if (request.path == "store/api/Cancel.do") {
            upgradeOrCancel(request, response, true);
        } else {
            return page(request, response);
        }
        return true;
    }
    // The terms path is accepted both with and without a trailing slash.
    if (request.host == ServiceHost::Mobile &&
        (request.path == "company/terms/" || request.path == "company/terms")) {
        response.setText(StorePages::terms(), "text/html; charset=utf-8");
        return true;
    }
    if (request.host == ServiceHost::Www) {
        if (request.path == "wsv1/vombel/logupload") {
            logUpload(request, response);
            return true;
        }
        // rfind at position 0 is a prefix test. Under downloads/, only the exact file name built
        // from the configured latestVersion is served, and every other name gets a 404 envelope.
        if (request.path.rfind("downloads/", 0) == 0) {
            const std::string version = context.config.get().latestVersion;
            if (request.path != "downloads/OrvellaRadio-" + version + ".CAB") {
                response.setXml(XmlText::envelope(404, "No such package"), 404);
            } else {
                response.setText(StorePages::package(version), "application/vnd.ms-cab-compressed");
                response.headers.emplace_back("Content-Disposition",
                                              "attachment; filename=\"OrvellaRadio.CAB\"");
            }
            return true;
        }
    }
    return false;
}

void StoreHandlers::offers(const ServiceRequest& request, ServiceResponse& response,
                           bool subscriptionInfo) {
    // The account parameter must equal the authenticated id written in decimal. For id 7, "007"
    // does not match and gets a 403.
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(
            storeDocument("subscriptionOffers", 401, errorElement("Please sign in again.")));
        return;
    }
    const auto& account = *auth.account;
    const std::string id = std::to_string(account.id);
    if (request.param("account") != id) {
        response.setXml(
            storeDocument("subscriptionOffers", 403, errorElement("This is not your account.")));
        return;
    }
    const std::string partner = request.param("partner");
    const std::string msisdn = request.param("msisdn");
    // When no partner is given, the credentials element names the default partner.
    const std::string credentials =
        "<credentials" + XmlText::attribute("id", id) + XmlText::attribute("type", "account") +
        XmlText::attribute("partner", partner.empty() ? "orvella" : partner) + "/>";
    // Children the client skips; they describe the offers for other readers.
    const std::string extras =
        "<offer id=\"plus-monthly\" price=\"3.99\"><credentials id=\"ignored\"/></offer>"
        "<offer id=\"plus-yearly\" price=\"36.00\"/><message>Upgrade to Orvella Radio "
        "Plus</message>"
        "<terms url=\"" +
        XmlText::escape(context.url("m.", "company/terms/")) + "\"/>";
    // Subscription info: a subscribed account gets a link to its subscription page, which page()
    // serves. Any other account gets a 404 carrying the escaped noSubscription page inline.
    if (subscriptionInfo) {
        if (account.tier >= 5) {
            response.setXml(storeDocument(
                "subscriptionOffers", 201,
                credentials + "<embed-browser" +
                    XmlText::attribute(
                        "url", context.url("store.", "store/subscription.html?account=" + id)) +
                    "/>"));
        } else {
            // An error with a page: the page explains more than the error line can.
            response.setXml(storeDocument(
                "subscriptionOffers", 404,
                credentials + errorElement("You have no subscription.", "top-left") +
                    "<embed-browser>" + XmlText::escape(StorePages::noSubscription()) +
                    "</embed-browser>"));
        }
        return;
    }
    // An account that is already subscribed is refused with 409 before any offer is shown.
    if (account.tier >= 5) {
        response.setXml(storeDocument(
            "subscriptionOffers", 409,
            credentials + errorElement("Your account is already upgraded.", "right")));
        return;
    }
    std::string query = "account=" + id;
    // There are three cases, chosen in order by partner and then by msisdn. With a partner, the
    // client gets a store URL carrying both values. With only an msisdn, the offers page comes
    // inline with https set. With neither, the answer has code 200 and an external URL whose
    // $name$ placeholders are not replaced here.
    if (!partner.empty()) {
        // Carrier billing: the carrier's own offers page, shown inside the client.
        response.setXml(storeDocument(
            "subscriptionOffers", 201,
            credentials + extras + "<embed-browser" +
                XmlText::attribute(
                    "url",
                    context.url("store.", "store/offers.html?" + query + "&partner=" + partner +
                                              (msisdn.empty() ? "" : "&msisdn=" + msisdn))) +
                "/>"));
    } else if (!msisdn.empty()) {
        // A known phone number without a carrier name: the offers come inline.
        response.setXml(storeDocument("subscriptionOffers", 201,
                                      credentials + extras + "<embed-browser>" +
                                          XmlText::escape(StorePages::offers(id, true)) +
                                          "</embed-browser>"));
    } else {
        // No carrier at all: the purchase happens in the device's web browser.
        response.setXml(storeDocument(
            "subscriptionOffers", 200,
            credentials + extras + "<external-browser" +
                XmlText::attribute("url", "http://$storedomain$/store/upgrade.html?user=$username$"
                                          "&partner=$partnername$&wstoken=$wstoken$") +
                "/>"));
    }
}

void StoreHandlers::upgradeOrCancel(const ServiceRequest& request, ServiceResponse& response,
                                    bool cancel) {
    // The root is chosen first so every answer, errors included, uses the matching element name.
    const std::string root = cancel ? "cancelResponse" : "upgradeResponse";
    if (request.method != "POST") {
        response.setXml(storeDocument(root, 405, errorElement("Send the form with POST.")), 405);
        return;
    }
    auto form = FormBody::parse(request.body);
    if (!form) {
        response.setXml(storeDocument(root, 400, errorElement("The request could not be read.")),
                        400);
        return;
    }
    // The token comes from the posted wstoken field. A missing field is looked up as an empty
    // string.
    auto auth = context.authoriseToken(FormBody::find(*form, "wstoken").value_or(""));
    if (!auth.account) {
        response.setXml(storeDocument(root, 401, errorElement("Please sign in again.")), 401);
        return;
    }
    const auto& account = *auth.account;
    std::string parameters;
    // The recorded parameters are the form fields other than wstoken, in form order, joined by &.
    // For the form offer=plus-yearly&wstoken=t this gives "offer=plus-yearly&msisdn=" followed by
    // the x-msisdn header.
    for (const auto& [key, value] : *form) {
        if (key != "wstoken") {
            parameters += (parameters.empty() ? "" : "&") + key + "=" + value;
        }
    }
    parameters += "&msisdn=" + request.header("x-msisdn");
    const long long now = ServiceContext::nowMs();
    // Cancelling checks only the tier; no offer field is needed.
    if (cancel) {
        if (account.tier < 5) {
            response.setXml(
                storeDocument(root, 404, errorElement("There is no subscription to cancel.")));
            return;
        }
        // The tier drops to 1, and the action is recorded only after that write succeeds.
        if (!context.database.setTier(account.id, 1)) {
            response.setXml(
                storeDocument(root, 500, errorElement("The cancellation could not be saved.")),
                500);
            return;
        }
        context.database.recordStoreAction(account.id, "cancel", parameters, now);
        // Code 0 with no children is the success answer.
        response.setXml(storeDocument(root, 0, ""));
        return;
    }
    // Upgrade checks run in this order: known offer, not yet subscribed, payment switch, tier
    // write. So an unknown offer gets 404 even from an account that is already subscribed.
    const std::string offer = FormBody::find(*form, "offer").value_or("");
    if (!StorePages::knownOffer(offer)) {
        response.setXml(storeDocument(root, 404, errorElement("That offer is not available.")));
        return;
    }
    if (account.tier >= 5) {
        response.setXml(
            storeDocument(root, 409, errorElement("Your account is already upgraded.")));
        return;
    }
    // While paymentDeclined is set in the config, every upgrade that reaches this point answers
    // 402 and leaves the tier unchanged.
    if (context.config.get().paymentDeclined) {
        response.setXml(storeDocument(root, 402, errorElement("Your payment was declined.")));
        return;
    }
    if (!context.database.setTier(account.id, 5)) {
        response.setXml(storeDocument(root, 500, errorElement("The upgrade could not be saved.")),
                        500);
        return;
    }
    context.database.recordStoreAction(account.id, "upgrade", parameters, now);
    // The yearly offer shows a receipt page; the monthly one completes without a page.
    std::string children =
        offer == "plus-yearly"
            ? "<embed-browser>" + XmlText::escape(StorePages::receipt(offer)) + "</embed-browser>"
            : "";
    response.setXml(storeDocument(root, 0, children));
}

bool StoreHandlers::page(const ServiceRequest& request, ServiceResponse& response) {
    const std::string& path = request.path;
    // Both paths serve the offers page. https is always true for offers.html, and for upgrade.html
    // it is true only when the request came over https.
    if (path == "store/upgrade.html" || path == "store/offers.html") {
        response.setText(
            StorePages::offers(request.param("account"),
                               request.scheme == "https" || path == "store/offers.html"),
            "text/html; charset=utf-8");
        return true;
    }
    if (path == "store/subscription.html") {
        // A non-numeric or unknown account gets a 404 HTML page.
        auto id = ServiceContext::number(request.param("account"));
        auto account = id ? context.database.accountById(*id) : std::nullopt;
        if (!account) {
            response.setText("<html><body><p>Unknown account.</p></body></html>",
                             "text/html; charset=utf-8", 404);
        } else {
            // A subscribed account sees its tier and cancel link. Any other account gets the
            // noSubscription page, which carries no error status.
            response.setText(account->tier >= 5 ? StorePages::subscription(
                                                      std::to_string(account->id), account->tier)
                                                : StorePages::noSubscription(),
                             "text/html; charset=utf-8");
        }
        return true;
    }
    return false;
}

// deviceId must be present and non-empty. devicetype and deviceLog must be present but may be
// empty.
void StoreHandlers::logUpload(const ServiceRequest& request, ServiceResponse& response) {
    if (request.method != "POST") {
        response.setXml(XmlText::envelope(405, "POST the log as multipart/form-data"), 405);
        return;
    }
    std::string boundary = Multipart::boundaryOf(request.header("content-type"));
    auto form = Multipart::parse(request.body, boundary);
    if (!form.ok()) {
        response.setXml(XmlText::envelope(400, "Unreadable upload: " + form.error), 400);
        return;
    }
    const auto* deviceId = Multipart::find(form.parts, "deviceId");
    const auto* deviceType = Multipart::find(form.parts, "devicetype");
    const auto* log = Multipart::find(form.parts, "deviceLog");
    if (!deviceId || deviceId->data.empty() || !deviceType || !log) {
        response.setXml(XmlText::envelope(400, "deviceId, devicetype and deviceLog are required"),
                        400);
        return;
    }
    // The quota covers all stored uploads together. OverQuota maps to 413, and any other outcome
    // that is not Stored maps to 500.
    auto outcome = context.database.recordUpload(deviceId->data, deviceType->data, log->data,
                                                 ServiceContext::nowMs(), uploadQuotaBytes);
    if (outcome == ServiceDatabase::UploadOutcome::OverQuota) {
        response.setXml(XmlText::envelope(413, "The stored logs have reached their quota"), 413);
        return;
    }
    if (outcome != ServiceDatabase::UploadOutcome::Stored) {
        response.setXml(XmlText::envelope(500, "The log could not be stored"), 500);
        return;
    }
    // Success is an envelope with code 200 and an empty message.
    response.setXml(XmlText::envelope(200, ""));
}

} // namespace service
