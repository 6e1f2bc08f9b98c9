#include "service/StorePages.h"

#include "service/Base64.h"
#include "service/ImageGenerator.h"
#include "service/XmlText.h"

namespace service {

namespace {

// The body is inserted unescaped, so each caller escapes its own values.
std::string page(const std::string& title, const std::string& body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + XmlText::escape(title) +
           "</title><style>body{background:#000;color:#fff;font-family:sans-serif}"
           "h1{color:#e7bd18}a{color:#e7bd18}</style></head><body><h1>" +
           XmlText::escape(title) + "</h1>\n" + body + "\n</body></html>\n";
}

} // namespace

// These are the only two offers upgradeOrCancel accepts; anything else gets 404 there.
bool StorePages::knownOffer(const std::string& offer) {
    return offer == "plus-monthly" || offer == "plus-yearly";
}

// https becomes useHttps=1 or 0 on both links. The monthly link carries otaOnly=0 and the yearly
// link otaOnly=1.
std::string StorePages::offers(const std::string& accountId, bool https) {
    const std::string secure = https ? "1" : "0";
    return page("Orvella Radio Plus",
                "<p>Unlimited skips, complete lyrics and no advertisements.</p>\n<ul>\n"
                "<li><a href=\"http://ovua/doUpgrade?offer=plus-monthly&amp;account=" +
                    XmlText::escape(accountId) + "&amp;otaOnly=0&amp;useHttps=" + secure +
                    "\">Plus monthly: $3.99 a month</a></li>\n"
                    "<li><a href=\"http://ovua/doUpgrade?offer=plus-yearly&amp;account=" +
                    XmlText::escape(accountId) + "&amp;otaOnly=1&amp;useHttps=" + secure +
                    "\">Plus yearly, billed by your carrier: $36 a year</a></li>\n</ul>\n"
                    "<p><a href=\"http://ovua/doClose\">No thanks</a></p>");
}

// Tier 10 and above is shown as premium, and anything lower as plus; the handlers call this only
// for tier 5 and above.
std::string StorePages::subscription(const std::string& accountId, int tier) {
    return page("Your subscription",
                "<p>Account " + XmlText::escape(accountId) + " is on the " +
                    (tier >= 10 ? "premium" : "plus") +
                    " tier.</p>\n<p><a href=\"http://ovua/doCancel?subscription=plus&amp;account=" +
                    XmlText::escape(accountId) +
                    "&amp;otaOnly=0&amp;useHttps=1\">Cancel my subscription</a></p>\n"
                    "<p><a href=\"http://ovua/doClose\">Back to the radio</a></p>");
}

std::string StorePages::noSubscription() {
    return page("No subscription",
                "<p>You are listening to Orvella Basic Radio, which is free.</p>\n"
                "<p><a href=\"http://ovua/doClose\">Back to the radio</a></p>");
}

std::string StorePages::receipt(const std::string& offer) {
    return page("Thank you", "<p>Your " + XmlText::escape(offer) +
                                 " subscription is active.</p>\n<p><a "
                                 "href=\"http://ovua/doClose\">Start listening</a></p>");
}

std::string StorePages::terms() {
    // The logo is generated on each call and embedded as a base64 data URL, so the page makes no
    // separate image request.
    std::string logo = ImageGenerator::picture(ImageGenerator::Kind::Station, 7);
    return page(
        "Orvella Radio terms of use",
        "<p><img alt=\"Orvella\" width=\"120\" height=\"90\" src=\"data:image/png;base64," +
            Base64::encode(logo) +
            "\"></p>\n<p>1. Orvella Radio is offered for personal, non-commercial listening.</p>\n"
            "<p>2. Basic accounts hear advertisements and may skip six songs per hour on each "
            "station.</p>\n<p>3. Subscriptions renew until cancelled in the store.</p>");
}

// The std::string constructor with an explicit length keeps the four null bytes. Built from the
// literal alone, the string would end at the first null.
std::string StorePages::package(const std::string& version) {
    // A cabinet-file signature followed by a readable description: enough for a client to
    // download, store and hand to the installer.
    return std::string("MSCF\0\0\0\0", 8) + "Orvella Radio " + version + " update package\n";
}

} // namespace service
