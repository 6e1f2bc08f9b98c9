// The account endpoints of OVWebServices: sign-in, token, sign-up, client settings and the
// explicit-content setting.
#include "foundation/OVLogMask.h"
#include "foundation/OVModuleLoggers.h"
#include "foundation/notify/OVNotificationId.h"
#include "model/OVBaseXMLParser.h"
#include "model/OVClientSettingsXMLParser.h"
#include "model/OVSignUpXMLParser.h"
#include "model/OVWSTokenXMLParser.h"
#include "net/OVWebServices.h"
#include "platform/text/Base64.h"
#include "platform/text/TextCodec.h"

#include <string>

namespace {

OVAutoPtr<OVString> join(std::u16string_view a, std::u16string_view b) {
    std::u16string text(a);
    text += b;
    return OVString::copy(text);
}

// The held pointer is handed to OVString::viewOf as it is, even when the pointer is empty.
std::u16string_view viewOf(const OVAutoPtr<OVString>& text) {
    return OVString::viewOf(text.get());
}

// An answer read as text ends at its first NUL, as any C string does. The settings line
// and the copies in the log take the answer as text.
std::string_view asText(std::string_view body) {
    // For example, "ok\0rest" gives "ok". When there is no NUL, find returns npos and substr keeps
    // the whole view.
    return body.substr(0, body.find('\0'));
}

std::u16string logText(std::string_view body) {
    return platform::TextCodec::utf8ToUtf16(asText(body));
}

// "<label><answer>" at debug level; the answer is widened only when the line is written.
void logData(std::u16string_view label, std::string_view body) {
    // The level is checked first, so the UTF-16 copy of a large answer is built only when debug
    // lines are written.
    if (gLogWebServices->isEnabled(OVLog::Debug)) {
        gLogWebServices->debug(join(label, logText(body)));
    }
}

// Maps the sign-up codes 400 to 405 to a log line. Every other code, including 200, gives nullptr.
const char16_t* signUpFailureText(int32_t code) {
    switch (code) {
    case 400:
        return u"SignUp 400: Unknown (generic) error; try again or seek support";
    case 401:
        return u"SignUp 401: Invalid username format (too long, too short, not valid email "
               u"address)";
    case 402:
        return u"SignUp 402: Invalid password format (too long, too short, contains bad "
               u"characters)";
    case 403:
        return u"SignUp 403: IP address has been flagged as a potential attacker; try again "
               u"later";
    case 404:
        return u"SignUp 404: Username already exists; use a different username or retrieve your "
               u"password";
    case 405:
        return u"SignUp 405: termsVersion parameter missing";
    default:
        return nullptr;
    }
}

} // namespace

// The two values that readSettings hands back from a settings answer; either may be empty when the
// answer lacks them.
struct OVWebServices::Settings {
    OVAutoPtr<OVString> upgrade;
    OVAutoPtr<OVString> provisionMethod;
};

// --- sign-in ---

void OVWebServices::signIn(const OVString* userName, const OVString* password) {
    // Sign-in goes over HTTPS with the credentials in the query as un and pw, plus al=1. It is
    // started with startStatus, so only the status reaches onSignInSuccess, and the account id is
    // read afterwards from a cookie.
    Request request;
    request.scheme = OVURLConnection::SchemeHTTPS;
    request.path = u"wsv1/auth/login";
    request.query = OVMake<OVArguments>();
    request.query->add(u"un", OVString::viewOf(userName));
    request.query->add(u"pw", OVString::viewOf(password));
    request.query->add(u"al", u"1");
    // When startStatus refuses the request, reportNotStarted gets the same error callback and
    // context that a network failure would use.
    if (!startStatus(request, OVURLConnection::callback(&OVWebServices::onSignInSuccess),
                     OVURLConnection::callback(&OVWebServices::onSignInError))) {
        reportNotStarted(u"signIn", OVURLConnection::callback(&OVWebServices::onSignInError),
                         request.context.get());
    }
}

// Statuses 401 and 403 are settled before any cookie is read. Every other status, not only 200,
// goes on to the cookie check, so the cookie decides success.
void OVWebServices::onSignInSuccess(uint32_t status, OVObject*) {
    gLogWebServices->info(OVString::format("onSignInSuccess: %u", status));
    if (status == 401) {
        gLogWebServices->error(u"Login failed because of bad credentials");
        post(SignInFailure, nullptr);
        return;
    }
    if (status == 403) {
        gLogWebServices->error(u"Login failed because of revocation");
        post(SignInFailureRevoked, nullptr);
        return;
    }
    // The account id travels as cookie A, looked up under the https address of the WWW host.
    OVAutoPtr<OVString> site = join(u"https://", viewOf(hostFor(WWW)));
    OVAutoPtr<OVString> cookie = connection_->getCookie(site.get(), OVStr(u"A").get());
    // A value that is not Base64 names no account: it counts as a missing cookie rather
    // than as an account id made of whatever bytes a lenient decoder would produce.
    std::optional<std::string> decoded;
    // An absent or zero-length cookie is never decoded. It leaves decoded empty, which the next
    // check treats the same as a failed decode.
    if (cookie && cookie->length() != 0) {
        decoded = platform::Base64::decode(cookie->utf8());
    }
    if (!decoded || decoded->empty()) {
        gLogWebServices->error(u"Login failed with NULL cookie");
        post(SignInFailure, nullptr);
        return;
    }
    // The decoded bytes are read as UTF-8 and kept in accountId_. The settings body, the station
    // list query and the setExplicit path all read this value later.
    accountId_ = OVString::copy(platform::TextCodec::utf8ToUtf16(*decoded));
    gLogWebServices->info(join(u"accountId: ", viewOf(accountId_)));
    post(SignInSuccess, nullptr);
}

void OVWebServices::onSignInError(uint32_t error, OVObject*) {
    gLogWebServices->error(u"onSignInError");
    // The connection's error code is turned by networkError into the object that travels with the
    // failure notification.
    post(SignInFailureNetwork, networkError(error).get());
}

// --- web-service token ---

void OVWebServices::fetchWSToken() {
    Request request;
    request.scheme = OVURLConnection::SchemeHTTPS;
    request.path = u"wsv1/auth/wstoken";
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onTokenSuccess),
                       OVURLConnection::callback(&OVWebServices::onTokenError))) {
        reportNotStarted(u"fetchWSToken", OVURLConnection::callback(&OVWebServices::onTokenError),
                         request.context.get());
    }
}

// The token is taken from the parsed answer before anything is logged, because the masked log line
// needs the token to know what to hide.
void OVWebServices::onTokenSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onTokenSuccess");
    OVWSTokenXMLParser parser;
    parser.parseUtf8(body);
    OVAutoPtr<OVString> token = parser.token();
    // The answer is read first so that its copy in the log shows the token masked.
    if (gLogWebServices->isEnabled(OVLog::Debug)) {
        gLogWebServices->debug(
            join(u"token data: ",
                 OVLogMask::replacingToken(logText(body), OVString::viewOf(token.get()))));
    }
    // Success needs both envelopeOk and a token of at least one character. Otherwise
    // failureCode(parser) is posted, even when the parse itself went well.
    if (envelopeOk(parser) && token && token->length() != 0) {
        // The token, tier and explicit flag are all stored before WSTokenFetchSuccess is posted,
        // so listeners already see the new values.
        setToken(token);
        gLogWebServices->debug(join(u"token: ", OVLogMask::token(token->view())));
        accountState_->setTier(parser.tier());
        accountState_->setExplicit(parser.isExplicit());
        post(WSTokenFetchSuccess, nullptr);
        return;
    }
    post(WSTokenFetchFailure, failureCode(parser).get());
}

void OVWebServices::onTokenError(uint32_t error, OVObject*) {
    gLogWebServices->error(u"onTokenError");
    post(WSTokenFetchFailureNetwork, networkError(error).get());
}

// --- sign-up ---

void OVWebServices::signUp(OVArguments* fields) {
    Request request;
    request.scheme = OVURLConnection::SchemeHTTPS;
    // Sign-up goes to the Store host and path, unlike the other account requests, which leave the
    // host unset.
    request.host = Store;
    request.path = u"register/api/Register.do";
    // A null fields pointer still sends the request, but with an empty query.
    request.query = fields != nullptr ? OVAutoPtr<OVArguments>(fields) : OVMake<OVArguments>();
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onSignUpSuccess),
                       OVURLConnection::callback(&OVWebServices::onSignUpError))) {
        reportNotStarted(u"signUp", OVURLConnection::callback(&OVWebServices::onSignUpError),
                         request.context.get());
    }
}

void OVWebServices::onSignUpSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onSignUpSuccess");
    logData(u"signUp data: ", body);
    OVSignUpXMLParser parser;
    parser.parseUtf8(body);
    // The code element is read as an integer, and only 200 counts as success.
    int32_t code = OVBaseXMLParser::intValueOf(parser.code().get());
    if (code == 200) {
        post(SignUpSuccess, nullptr);
        return;
    }
    // Codes 400 to 405 get a readable log line. Any other failing code is posted without one.
    if (const char16_t* message = signUpFailureText(code)) {
        gLogWebServices->error(message);
    }
    // The code travels as an OVInteger, so listeners can tell, for example, a 404 from a 401,
    // including codes the table does not know.
    post(SignUpFailure, OVMake<OVInteger>(code).get());
}

void OVWebServices::onSignUpError(uint32_t error, OVObject*) {
    gLogWebServices->error(u"onSignUpError");
    post(SignUpFailureNetwork, networkError(error).get());
}

// --- client settings ---

OVAutoPtr<OVString> OVWebServices::settingsBody(bool withAccountId) const {
    // For example, with withAccountId false and the version V, this builds "<Request>
    // <deviceprofile>  <apptype>player</apptype>  <appver>V</appver>  <os>winmo</os>
    // <devicetype>winmo</devicetype> </deviceprofile></Request>". With it true, accountId_ is put
    // as it stands inside <accountid> before the closing tags.
    std::u16string body = u"<Request> <deviceprofile>  <apptype>player</apptype>  <appver>";
    body += platform::TextCodec::utf8ToUtf16(ORVELLA_VERSION);
    body += u"</appver>  <os>winmo</os>  <devicetype>winmo</devicetype>";
    if (withAccountId) {
        body += u"  <accountid>";
        body += viewOf(accountId_);
        body += u"</accountid>";
    }
    body += u" </deviceprofile></Request>";
    return OVString::copy(body);
}

OVWebServices::Settings OVWebServices::readSettings(std::string_view body) {
    OVClientSettingsXMLParser parser;
    // The text is first cut at its first NUL, and then its first line is dropped before the rest
    // is parsed.
    parser.parseUtf8(OVClientSettingsXMLParser::afterFirstLine(asText(body)));
    // The mandatory and latest values are written into the shared update info as a side effect.
    // Both settings callbacks rely on this, even the one that drops the returned Settings.
    OVAutoPtr<OVUpdateInfo> updateInfo = accountState_->updateInfo();
    updateInfo->setMandatory(parser.mandatory());
    updateInfo->setLatest(parser.latest());
    return Settings{parser.upgrade(), parser.provisionMethod()};
}

void OVWebServices::fetchUpdateInfo() {
    // The update info is cleared before the request. This way a failed or never-started check
    // leaves no values from an earlier answer.
    accountState_->updateInfo()->clear();
    Request request;
    request.path = u"wsv1/player/simplesettings";
    request.method = OVURLConnection::MethodPOST;
    // The update check sends no account id and sets withAuth to false.
    request.body = settingsBody(false);
    request.withAuth = false;
    gLogWebServices->debug(join(u"postData: ", request.body->view()));
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onFetchUpdateInfoSuccess),
                       OVURLConnection::callback(&OVWebServices::onFetchUpdateInfoError))) {
        reportNotStarted(u"fetchUpdateInfo",
                         OVURLConnection::callback(&OVWebServices::onFetchUpdateInfoError),
                         request.context.get());
    }
}

void OVWebServices::onFetchUpdateInfoSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onFetchUpdateInfoSuccess");
    logData(u"update data: ", body);
    // Only readSettings's side effect on the update info matters here; the returned Settings is
    // discarded.
    readSettings(body);
    post(CheckUpdateSuccess, nullptr);
}

void OVWebServices::onFetchUpdateInfoError(uint32_t, OVObject*) {
    gLogWebServices->error(u"onFetchUpdateInfoError");
    post(CheckUpdateFailureNetwork, nullptr);
}

void OVWebServices::fetchSettings() {
    accountState_->updateInfo()->clear();
    Request request;
    request.path = u"wsv1/player/simplesettings";
    request.method = OVURLConnection::MethodPOST;
    request.body = settingsBody(true);
    request.withAuth = false;
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onFetchSettingsSuccess),
                       OVURLConnection::callback(&OVWebServices::onFetchSettingsError))) {
        reportNotStarted(u"fetchSettings",
                         OVURLConnection::callback(&OVWebServices::onFetchSettingsError),
                         request.context.get());
    }
}

void OVWebServices::onFetchSettingsSuccess(std::string_view body, uint32_t, OVObject*) {
    gLogWebServices->info(u"onFetchSettingsSuccess");
    Settings settings = readSettings(body);
    OVAutoPtr<OVUpgradeInfo> upgradeInfo = accountState_->upgradeInfo();
    // A missing upgrade or provision method becomes an empty string, so the upgrade info holds a
    // string after each successful fetch.
    upgradeInfo->setUpgrade(settings.upgrade ? settings.upgrade : OVString::copy(u""));
    upgradeInfo->setProvisionMethod(settings.provisionMethod ? settings.provisionMethod
                                                             : OVString::copy(u""));
    post(FetchSettingsSuccess, nullptr);
}

void OVWebServices::onFetchSettingsError(uint32_t, OVObject*) {
    gLogWebServices->error(u"onFetchSettingsError");
    post(FetchSettingsFailureNetwork, nullptr);
}

// --- explicit content ---

void OVWebServices::setExplicit(bool on) {
    Request request;
    // The account id forms the last path segment: an id of 42 gives wsv1/account/42.
    request.pathText = join(u"wsv1/account/", viewOf(accountId_));
    request.query = OVMake<OVArguments>();
    request.query->add(u"explicit", on ? u"true" : u"false");
    // The requested value rides along as the context. The stored explicit flag changes only in the
    // success callback, after the server has accepted the answer.
    request.context = OVMake<OVInteger>(on ? 1 : 0);
    if (!startTextBody(request, OVURLConnection::callback(&OVWebServices::onSetExplicitSuccess),
                       OVURLConnection::callback(&OVWebServices::onSetExplicitError))) {
        reportNotStarted(u"setExplicit",
                         OVURLConnection::callback(&OVWebServices::onSetExplicitError),
                         request.context.get());
    }
}

void OVWebServices::onSetExplicitSuccess(std::string_view body, uint32_t status,
                                         OVObject* context) {
    OVBaseXMLParser parser;
    // The flag is stored only when the whole answer parsed and envelopeOk accepts it. Anything
    // less posts SetExplicitFailure.
    bool parsed = parsedWhole(parser, parser.parseUtf8(body));
    if (parsed && envelopeOk(parser)) {
        gLogWebServices->info(u"onSetExplicitSuccess");
        logData(u"set explicit data: ", body);
        auto* on = dynamic_cast<OVInteger*>(context);
        // A context that is missing or not an OVInteger is stored as off.
        accountState_->setExplicit(on != nullptr && on->intValue() != 0);
        post(SetExplicitSuccess, nullptr);
        return;
    }
    gLogWebServices->info(OVString::format("onSetExplicitFailure status(%u)", status));
    post(SetExplicitFailure, nullptr);
}

void OVWebServices::onSetExplicitError(uint32_t error, OVObject*) {
    gLogWebServices->error(OVString::format("onSetExplicitError: %u", error));
    post(SetExplicitFailureNetwork, nullptr);
}
