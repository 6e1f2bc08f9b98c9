/*
 * Tests the service's account endpoints: sign-in, the token request, sign-up, the player settings
 * document and the explicit-content setting. Each test builds its own ServiceProcess and a
 * ServiceTestClient bound to it, so accounts created or changed in one test do not reach another.
 * The client carries the cookie from a sign-in into later requests, which is how the token calls
 * learn the account. Answers are checked through HTTP status, headers, and the attributes and text
 * of their XML.
 */
#include "tests/service/ServiceTestClient.h"

#include <gtest/gtest.h>

namespace {

using servicetest::ServiceTestClient;

class AccountHandlersTest : public ::testing::Test {
protected:
    testsupport::ServiceProcess service;
    // Members initialise in declaration order, so service exists before the client that refers to
    // it.
    ServiceTestClient client{service};

    // The credentials go into the query unescaped, and the true flag asks for an https URL, as the
    // request log in the admin tests shows.
    ServiceTestClient::Response login(const std::string& user, const std::string& password) {
        return client.get(
            client.url("www.", "wsv1/auth/login?un=" + user + "&pw=" + password + "&al=1", true));
    }
    ServiceTestClient::Response token() {
        return client.get(client.url("www.", "wsv1/auth/wstoken", true));
    }
    ServiceTestClient::Response settings(const std::string& version,
                                         const std::string& accountId = {}) {
        // The optional accountid goes inside deviceprofile, which changes the provisionMethod
        // tested below.
        std::string body = "<Request> <deviceprofile>  <apptype>player</apptype>  <appver>" +
                           version + "</appver>  <os>winmo</os>  <devicetype>winmo</devicetype>";
        if (!accountId.empty()) {
            body += "  <accountid>" + accountId + "</accountid>";
        }
        body += " </deviceprofile></Request>";
        return client.post(client.url("www.", "wsv1/player/simplesettings"), body);
    }
};

TEST_F(AccountHandlersTest, SignInSetsTheAccountCookieForTheWholeDomain) {
    auto answer = login("basic@orvella.localhost", "basic123");
    EXPECT_EQ(answer.status, 200);
    std::string setCookie = answer.header("Set-Cookie");
    EXPECT_NE(setCookie.find("A=MTAwMQ=="), std::string::npos) << setCookie; // Base64 of 1001
    EXPECT_NE(setCookie.find("Domain=orvella.localhost"), std::string::npos) << setCookie;
    EXPECT_EQ(client.cookie("A"), "MTAwMQ==");
}

TEST_F(AccountHandlersTest, SignInFailuresAnswerTheStatusTheClientDistinguishes) {
    // Each failing case must also set no cookie, so a failed sign-in cannot leave the client
    // signed in.
    struct Case {
        const char* user;
        const char* password;
        long status;
    } cases[] = {
        {"basic@orvella.localhost", "wrong", 401},
        {"nobody@orvella.localhost", "basic123", 401},
        {"onhold@orvella.localhost", "onhold12", 403},
        {"plus@orvella.localhost", "plus1234", 200},
    };
    for (const auto& c : cases) {
        auto answer = login(c.user, c.password);
        EXPECT_EQ(answer.status, c.status) << c.user;
        if (c.status != 200) {
            EXPECT_EQ(answer.header("Set-Cookie"), "") << c.user;
        }
    }
    // Leaving out the password gives 400, not 401 as wrong credentials do.
    auto missing = client.get(client.url("www.", "wsv1/auth/login?un=x", true));
    EXPECT_EQ(missing.status, 400);
}

TEST_F(AccountHandlersTest, TokenCarriesTierAndExplicitOfTheSignedInAccount) {
    ASSERT_EQ(login("plus@orvella.localhost", "plus1234").status, 200);
    auto answer = token();
    EXPECT_EQ(answer.attribute("Response", "status"), "ok");
    EXPECT_EQ(answer.attribute("Response", "tier"), "5");
    EXPECT_EQ(answer.attribute("Response", "explicit"), "1");
    EXPECT_EQ(answer.text("WSToken").size(), 40u);
}

TEST_F(AccountHandlersTest, TokenWithoutOrWithABadCookieIs401) {
    // No sign-in has happened in this test, so no cookie is sent.
    auto none = token();
    EXPECT_EQ(none.attribute("Response", "status"), "fail");
    EXPECT_EQ(none.attribute("Response", "code"), "401");
    // This is what text() returns when the element is absent.
    EXPECT_EQ(none.text("WSToken"), "<missing element WSToken>");

    auto forged =
        client.get(client.url("www.", "wsv1/auth/wstoken", true), {"Cookie: A=OTk5OTk="}); // 99999
    EXPECT_EQ(forged.attribute("Response", "code"), "401");
    // A cookie value that is not valid Base64 is also refused with 401.
    auto garbage = client.get(client.url("www.", "wsv1/auth/wstoken", true), {"Cookie: A=%%%"});
    EXPECT_EQ(garbage.attribute("Response", "code"), "401");
}

TEST_F(AccountHandlersTest, TokenForAnAccountOnHoldIs403) {
    auto answer =
        client.get(client.url("www.", "wsv1/auth/wstoken", true), {"Cookie: A=MTAwMw=="}); // 1003
    EXPECT_EQ(answer.attribute("Response", "code"), "403");
}

TEST_F(AccountHandlersTest, SignUpAnswersEachCodeOfTheForm) {
    const std::string good =
        "username=new@example.com&password=secret12&birthYear=1990&newsletter=N"
        "&termsVersion=%3F&postalCode=10001&gender=F&explicit=0&partner=windowsmobile";
    // Running the same good query twice makes the first create the account and the second hit the
    // taken name; each later case changes one field of the form, or drops termsVersion in the
    // last.
    struct Case {
        std::string query;
        const char* code;
    } cases[] = {
        {good, "200"},
        {good, "404"}, // the same user name again
        {"username=a@b&password=secret12&birthYear=1990&newsletter=N&termsVersion=%3F&postalCode=1&"
         "gender=F"
         "&explicit=0",
         "401"},
        {"username=other@example.com&password=abc&birthYear=1990&newsletter=N&termsVersion=%3F&"
         "postalCode=1"
         "&gender=F&explicit=0",
         "402"},
        {"username=other@example.com&password=bad%20pass!&birthYear=1990&newsletter=N&termsVersion="
         "%3F"
         "&gender=F&explicit=0",
         "402"},
        {"username=other@example.com&password=secret12&birthYear=19x0&newsletter=N&termsVersion=%3F"
         "&gender=F&explicit=0",
         "400"},
        {"username=other@example.com&password=secret12&birthYear=1990&newsletter=N&gender=F&"
         "explicit=0",
         "405"},
    };
    for (const auto& c : cases) {
        auto answer = client.get(client.url("store.", "register/api/Register.do?" + c.query, true));
        EXPECT_EQ(answer.text("Code"), c.code) << c.query;
        EXPECT_EQ(answer.attribute("Response", "code"), c.code) << c.query;
    }
    // Even the good query, whose name is already taken, now gets 403, so the block is checked
    // before the duplicate name.
    service.configure({{"signUpBlocked", true}});
    auto blocked = client.get(client.url("store.", "register/api/Register.do?" + good, true));
    EXPECT_EQ(blocked.text("Code"), "403");

    // The new account signs in.
    EXPECT_EQ(login("new@example.com", "secret12").status, 200);
}

TEST_F(AccountHandlersTest, SettingsAnnounceUpdatesAfterAFirstLine) {
    service.configure({{"latestVersion", "1.0.200"}, {"mandatoryVersion", "1.0.150"}});
    // With latest 1.0.200 and mandatory 1.0.150, 1.0.154 gets only latest, 1.0.100 gets both, and
    // 1.0.200 and 2.0 get neither.
    struct Case {
        const char* version;
        bool latest;
        bool mandatory;
    } cases[] = {{"1.0.154", true, false},
                 {"1.0.100", true, true},
                 {"1.0.200", false, false},
                 {"2.0", false, false}};
    for (const auto& c : cases) {
        auto answer = settings(c.version);
        ASSERT_EQ(answer.status, 200);
        // The body must start with one line ending in CRLF, followed directly by the Settings
        // document.
        size_t firstLineEnd = answer.body.find("\r\n");
        ASSERT_NE(firstLineEnd, std::string::npos);
        EXPECT_EQ(answer.body.find("<Settings>"), firstLineEnd + 2)
            << "the document starts on line two";
        const std::string package =
            "https://www.orvella.localhost/downloads/OrvellaRadio-1.0.200.CAB";
        EXPECT_EQ(answer.text("latest"), c.latest ? package : "") << c.version;
        EXPECT_EQ(answer.text("mandatory"), c.mandatory ? package : "") << c.version;
        EXPECT_EQ(answer.attribute("upgrade", "provisionMethod"), "orvella");
        EXPECT_EQ(answer.text("upgrade"), "http://store.orvella.localhost/store/upgrade.html");
    }
    EXPECT_EQ(settings("1.0.154", "1002").attribute("upgrade", "provisionMethod"), "orvella-plus");
    // A body that is not well-formed XML gets 400.
    auto bad = client.post(client.url("www.", "wsv1/player/simplesettings"), "<Request><unclosed>");
    EXPECT_EQ(bad.status, 400);
}

TEST_F(AccountHandlersTest, ExplicitSettingPersistsIntoLaterTokens) {
    // signIn returns the account id and keeps what client.auth() sends afterwards.
    std::string id = client.signIn("basic@orvella.localhost", "basic123");
    ASSERT_EQ(id, "1001");
    auto on = client.get(client.url("www.", "wsv1/account/1001?explicit=true"), client.auth());
    EXPECT_EQ(on.attribute("Response", "status"), "ok");
    EXPECT_EQ(token().attribute("Response", "explicit"), "1");
    auto off = client.get(client.url("www.", "wsv1/account/1001?explicit=false"), client.auth());
    EXPECT_EQ(off.attribute("Response", "status"), "ok");
    EXPECT_EQ(token().attribute("Response", "explicit"), "0");

    // Without a token the HTTP status is still 200 and the 401 appears only in the envelope, while
    // the other failures set both.
    struct Case {
        std::string path;
        bool withToken;
        long status;
        const char* code;
    } failures[] = {
        {"wsv1/account/1001?explicit=maybe", true, 400, "400"},
        {"wsv1/account/1002?explicit=true", true, 403, "403"},
        {"wsv1/account/4242?explicit=true", true, 404, "404"},
        {"wsv1/account/1001?explicit=true", false, 200, "401"},
    };
    for (const auto& c : failures) {
        auto answer = client.get(client.url("www.", c.path),
                                 c.withToken ? client.auth() : std::vector<std::string>{});
        EXPECT_EQ(answer.status, c.status) << c.path;
        EXPECT_EQ(answer.attribute("Response", "status"), "fail") << c.path;
        EXPECT_EQ(answer.attribute("Response", "code"), c.code) << c.path;
    }
}

} // namespace
