/*
 * Serves the account endpoints. handle routes Www requests to sign-in, token issue, client
 * settings and the explicit setting, and routes Store requests to sign-up. Sign-in sets a cookie
 * holding the account id and bumps that account's login generation. The token call reads the
 * cookie back and stores a random token stamped with its expiry and the current generation, and
 * later requests authorise with that token. All results go out in the XML envelope. Only some
 * failures also set the HTTP status; the others are sent with setXml's default status.
 */
#include "service/AccountHandlers.h"

#include "service/Base64.h"
#include "service/SimpleXml.h"
#include "service/XmlText.h"

#include <cctype>
#include <ctime>
#include <openssl/rand.h>

namespace service {

namespace {

// Turns 20 random bytes into 40 lowercase hex characters, high nibble first, so byte 0x3a gives
// "3a". If OpenSSL cannot supply the bytes, the result is empty, and token() reports that as a
// 500.
std::string randomToken() {
    unsigned char bytes[20];
    if (RAND_bytes(bytes, sizeof bytes) != 1) {
        return {};
    }
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token += digits[b >> 4];
        token += digits[b & 15];
    }
    return token;
}

// The code appears twice in the answer: once in the envelope and once in the Code and Msg elements
// of the body. The message is escaped before it goes into Msg. Sign-up answers use setXml's
// default status, so a failure shows only in the body.
std::string signUpAnswer(int code, const std::string& message) {
    return XmlText::envelope(code, message,
                             "<Code>" + std::to_string(code) + "</Code><Msg>" +
                                 XmlText::escape(message) + "</Msg>");
}

bool validEmail(const std::string& name) {
    size_t at = name.find('@');
    if (name.size() < 5 || name.size() > 50 || at == std::string::npos || at == 0 ||
        name.find('@', at + 1) != std::string::npos) {
        return false;
    }
    size_t dot = name.find('.', at);
    if (dot == std::string::npos || dot == at + 1 || dot + 1 >= name.size()) {
        return false;
    }
    for (char c : name) {
        if (std::isspace(static_cast<unsigned char>(c)) || c == '<' || c == '>' || c == '"') {
            return false;
        }
    }
    return true;
}

// Accepts 6 to 16 characters, each of them a letter or a digit.
bool validPassword(const std::string& password) {
    if (password.size() < 6 || password.size() > 16) {
        return false;
    }
    for (char c : password) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    return true;
}

} // namespace

// Returning true means a response was written; false lets other handlers try. Any path that starts
// with "wsv1/account/" goes to setExplicit, whatever follows the prefix.
bool AccountHandlers::handle(const ServiceRequest& request, ServiceResponse& response) {
    if (request.host == ServiceHost::Www) {
        if (request.path == "wsv1/auth/login") {
            login(request, response);
        } else if (request.path == "wsv1/auth/wstoken") {
            token(request, response);
        } else if (request.path == "wsv1/player/simplesettings") {
            settings(request, response);
        } else if (request.path.rfind("wsv1/account/", 0) == 0) {
            setExplicit(request, response);
        } else {
            return false;
        }
        return true;
    }
    if (request.host == ServiceHost::Store && request.path == "register/api/Register.do") {
        signUp(request, response);
        return true;
    }
    return false;
}

void AccountHandlers::login(const ServiceRequest& request, ServiceResponse& response) {
    // hasParam tells an absent parameter from an empty one, so an empty pw still reaches the
    // password comparison.
    if (!request.hasParam("un") || !request.hasParam("pw")) {
        response.setXml(XmlText::envelope(400, "un and pw are required"), 400);
        return;
    }
    auto account = context.database.accountByName(request.param("un"));
    // An unknown name and a wrong password get the same 401.
    if (!account || account->password != request.param("pw")) {
        response.setXml(XmlText::envelope(401, "Bad user name or password"), 401);
        return;
    }
    if (account->onHold) {
        response.setXml(XmlText::envelope(403, "Account on hold"), 403);
        return;
    }
    // A new sign-in makes the tokens of every earlier sign-in stale (444 on next track).
    context.database.bumpLoginGeneration(account->id);
    // The cookie holds the account id in decimal, Base64-encoded: id 42 becomes "NDI=".
    // accountFromCookie in token() reads this cookie.
    response.headers.emplace_back("Set-Cookie", "A=" + Base64::encode(std::to_string(account->id)) +
                                                    "; Domain=" + context.domain + "; Path=/");
    response.setXml(XmlText::envelope(200, ""));
}

void AccountHandlers::token(const ServiceRequest& request, ServiceResponse& response) {
    auto account = context.accountFromCookie(request);
    if (!account) {
        response.setXml(XmlText::envelope(401, "Sign in again"));
        return;
    }
    if (account->onHold) {
        response.setXml(XmlText::envelope(403, "Account is locked"));
        return;
    }
    std::string token = randomToken();
    // The expiry is now plus 1000 times the lifetime, in milliseconds; 1000LL keeps the product in
    // 64 bits, so 3600 seconds becomes 3,600,000 ms. The stored generation lets a later sign-in,
    // which bumps it, make this token stale.
    auto lifetime = context.config.get().tokenLifetimeSeconds;
    if (token.empty() || !context.database.storeToken(
                             token, {account->id, ServiceContext::nowMs() + 1000LL * lifetime,
                                     account->loginGeneration})) {
        response.setXml(XmlText::envelope(500, "Token store unavailable"), 500);
        return;
    }
    // tier and explicit ("1" or "0") go as attributes on the envelope.
    std::string attributes = XmlText::attribute("tier", std::to_string(account->tier)) +
                             XmlText::attribute("explicit", account->explicitContent ? "1" : "0");
    response.setXml(XmlText::envelope(200, "", "<WSToken>" + token + "</WSToken>", attributes));
}

void AccountHandlers::signUp(const ServiceRequest& request, ServiceResponse& response) {
    const std::string username = request.param("username");
    const std::string password = request.param("password");
    // The order of the checks decides which code a client sees when several fields are wrong. A
    // blocked sign-up gives 403, missing terms 405, email 401, password 402, other fields 400 and
    // a taken name 404.
    if (context.config.get().signUpBlocked) {
        response.setXml(signUpAnswer(403, "Address flagged; try again later"));
        return;
    }
    if (!request.hasParam("termsVersion") || request.param("termsVersion").empty()) {
        response.setXml(signUpAnswer(405, "termsVersion parameter missing"));
        return;
    }
    if (!validEmail(username)) {
        response.setXml(signUpAnswer(401, "Invalid username format"));
        return;
    }
    if (!validPassword(password)) {
        response.setXml(signUpAnswer(402, "Invalid password format"));
        return;
    }
    // The birth year must fall between Y-120 and Y-1, where Y is the current UTC year. A missing
    // or non-numeric year fails through the empty optional.
    auto birthYear = ServiceContext::number(request.param("birthYear"));
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int year = utc.tm_year + 1900;
    const std::string gender = request.param("gender");
    const std::string explicitFlag = request.param("explicit");
    const std::string newsletter = request.param("newsletter");
    // The values must match exactly: gender "M" or "F", explicit "0" or "1", newsletter "Y" or
    // "N". The postal code may be missing, since param gives it empty, but it may not be longer
    // than 10 bytes.
    if (!birthYear || *birthYear < year - 120 || *birthYear >= year ||
        (gender != "M" && gender != "F") || (explicitFlag != "0" && explicitFlag != "1") ||
        (newsletter != "Y" && newsletter != "N") || request.param("postalCode").size() > 10) {
        response.setXml(signUpAnswer(400, "Invalid sign-up fields"));
        return;
    }
    if (context.database.accountByName(username)) {
        response.setXml(signUpAnswer(404, "Username already exists"));
        return;
    }
    ServiceDatabase::NewAccount account;
    account.username = username;
    account.password = password;
    // New accounts start at tier 1. settings() treats tier 5 and above as the plus provision.
    account.tier = 1;
    account.explicitContent = explicitFlag == "1";
    account.birthYear = static_cast<int>(*birthYear);
    account.postalCode = request.param("postalCode");
    account.gender = gender;
    account.newsletter = newsletter == "Y";
    if (!context.database.createAccount(account)) {
        response.setXml(signUpAnswer(400, "Account could not be created"));
        return;
    }
    response.setXml(signUpAnswer(200, "Account created"));
}

// The text is split on every '.', and an empty or non-numeric part counts as 0. The shorter list
// is padded with zeros, so "1.0" equals "1". An empty string gives one part, 0. "1.0.154" against
// "1.0.99" returns 1, because 154 > 99.
int AccountHandlers::compareVersions(const std::string& a, const std::string& b) {
    auto parts = [](const std::string& text) {
        std::vector<long long> numbers;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('.', start);
            if (end == std::string::npos) {
                end = text.size();
            }
            numbers.push_back(ServiceContext::number(text.substr(start, end - start)).value_or(0));
            start = end + 1;
        }
        return numbers;
    };
    auto x = parts(a);
    auto y = parts(b);
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        long long p = i < x.size() ? x[i] : 0;
        long long q = i < y.size() ? y[i] : 0;
        if (p != q) {
            return p < q ? -1 : 1;
        }
    }
    return 0;
}

void AccountHandlers::settings(const ServiceRequest& request, ServiceResponse& response) {
    if (request.method != "POST") {
        response.setXml(XmlText::envelope(405, "POST a Request document"), 405);
        return;
    }
    auto elements = SimpleXml::parse(request.body);
    const SimpleXml::Element* appver = elements ? SimpleXml::find(*elements, "appver") : nullptr;
    // The first element must be Request, and an appver must be found anywhere SimpleXml::find
    // looks; otherwise the request gets 400.
    if (!elements || elements->empty() || (*elements)[0].name != "Request" || !appver) {
        response.setXml(XmlText::envelope(400, "Expected a Request document with an appver"), 400);
        return;
    }
    // Both version checks and the package name read this one snapshot of the settings.
    const RuntimeSettings settings = context.config.get();
    // The client installs what it downloads, so it takes a package only over HTTPS.
    const std::string package =
        context.url("www.", "downloads/OrvellaRadio-" + settings.latestVersion + ".CAB", true);
    std::string latest, mandatory;
    // latest and mandatory both name the package of latestVersion, and each is filled only when
    // appver is older than its own setting. With appver 1.0.150, latest 1.0.154 and mandatory
    // 1.0.100, only latest is filled.
    if (compareVersions(appver->text, settings.latestVersion) < 0) {
        latest = package;
    }
    if (compareVersions(appver->text, settings.mandatoryVersion) < 0) {
        mandatory = package;
    }
    std::string provision = "orvella";
    // accountid is optional. A missing, non-numeric or unknown id keeps "orvella".
    if (const auto* id = SimpleXml::find(*elements, "accountid")) {
        auto number = ServiceContext::number(id->text);
        auto account = number ? context.database.accountById(*number) : std::nullopt;
        if (account && account->tier >= 5) {
            provision = "orvella-plus";
        }
    }
    // The client skips the first line of this answer, so the document starts on the second.
    std::string body = XmlText::declaration();
    body += "<Settings>\r\n <SoftwareUpdate>\r\n  <latest>" + XmlText::escape(latest) +
            "</latest>\r\n  <mandatory>" + XmlText::escape(mandatory) +
            "</mandatory>\r\n </SoftwareUpdate>\r\n <PurchaseProcess>\r\n  <upgrade" +
            XmlText::attribute("provisionMethod", provision) + ">" +
            XmlText::escape(context.url("store.", "store/upgrade.html")) +
            "</upgrade>\r\n </PurchaseProcess>\r\n</Settings>\r\n";
    response.setXml(body);
}

void AccountHandlers::setExplicit(const ServiceRequest& request, ServiceResponse& response) {
    // authorise picks the failure code, and the envelope carries it with the default status.
    auto auth = context.authorise(request);
    if (!auth.account) {
        response.setXml(XmlText::envelope(auth.failureCode, "Token missing, expired or replaced"));
        return;
    }
    // The checks run in order: token, then the account exists (404), then it is the caller's
    // (403), then the value (400), then the save (500). "wsv1/account/42" gives id 42.
    auto id = ServiceContext::number(request.path.substr(std::string("wsv1/account/").size()));
    if (!id || !context.database.accountById(*id)) {
        response.setXml(XmlText::envelope(404, "Unknown account"), 404);
        return;
    }
    if (*id != auth.account->id) {
        response.setXml(XmlText::envelope(403, "Not your account"), 403);
        return;
    }
    const std::string value = request.param("explicit");
    // Only the exact lowercase words "true" and "false" are accepted.
    if (value != "true" && value != "false") {
        response.setXml(XmlText::envelope(400, "explicit must be true or false"), 400);
        return;
    }
    if (!context.database.setExplicit(*id, value == "true")) {
        response.setXml(XmlText::envelope(500, "Setting not saved"), 500);
        return;
    }
    response.setXml(XmlText::envelope(200, ""));
}

} // namespace service
