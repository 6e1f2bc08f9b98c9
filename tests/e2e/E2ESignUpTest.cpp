// Creating an account on the form: every check of the form with its boundaries, every
// answer of the service, and a new account that ends signed in.
#include "tests/e2e/E2EDriver.h"

#include "app/OVAppStateMachine.h"
#include "foundation/OVPreferencesImpl.h"

#include <gtest/gtest.h>

namespace {

// The create-account form's controls.
constexpr int kEmail = 1002;
constexpr int kPassword = 1004;
constexpr int kConfirmation = 1007;
constexpr int kBirthYear = 1009;
constexpr int kPostalCode = 1011;
// Every control is addressed by id, including the create button tapped in fillAndSubmit.
constexpr int kCreateButton = 1022;

// The default form passes every check made in the client. Form{} is therefore what the refusal
// tests send, and the new-account test checks its email in the request and in the cache.
struct Form {
    std::string email = "new.listener@example.com";
    // Eight characters, inside the range the checks allow: five is refused, while six and sixteen
    // pass.
    std::string password = "secret12";
    std::string confirmation = "secret12";
    // Four digits, in the past, and no more than 120 years back, so it passes each year check.
    std::string birthYear = "1990";
    std::string postalCode = "90210";
};

// Same fixture layout as sign-in: service is declared first because driver is built from it.
class E2ESignUpTest : public ::testing::Test {
protected:
    // An ASSERT in this helper ends only the helper, and the calling test keeps running after it.
    void openForm() {
        driver.launch();
        ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kSignIn}));
        driver.settle();
        ASSERT_TRUE(driver.tapText("Create a new account"));
        ASSERT_TRUE(driver.waitForStack(formStack())) << driver.stackText();
        driver.settle();
    }
    // Types the five fields in tab order, then taps create by id. A failed step stops the helper
    // before the button is tapped.
    void fillAndSubmit(const Form& form) {
        ASSERT_TRUE(driver.typeInto(kEmail, form.email));
        ASSERT_TRUE(driver.typeInto(kPassword, form.password));
        ASSERT_TRUE(driver.typeInto(kConfirmation, form.confirmation));
        ASSERT_TRUE(driver.typeInto(kBirthYear, form.birthYear));
        ASSERT_TRUE(driver.typeInto(kPostalCode, form.postalCode));
        ASSERT_TRUE(driver.tapId(kCreateButton));
    }
    // The failure message is on top of the form; "Try Again" goes back to the form.
    void expectFailureAndTryAgain(const std::string& text) {
        // Client checks and service refusals share this title and this "Try Again" button, so one
        // helper serves both.
        ASSERT_TRUE(driver.waitForMessage("Sign Up Failed", text, "Try Again"))
            << driver.stackText() << "\n"
            << driver.describe();
        // The message must lie directly on the form, with no progress screen between them.
        std::vector<std::string> shown = formStack();
        shown.push_back(E2EDriver::kMessage);
        EXPECT_EQ(driver.stack(), shown);
        // "Try Again" is tapped as text on the message, not as a soft key. Afterwards the form
        // keeps what was typed, as the postal-code check in the next test relies on.
        ASSERT_TRUE(driver.tapText("Try Again"));
        ASSERT_TRUE(driver.waitForStack(formStack())) << driver.stackText();
        driver.settle();
    }
    static std::vector<std::string> formStack() {
        return {E2EDriver::kIntro, E2EDriver::kSignIn, E2EDriver::kCreateAccount};
    }
    // Counts requests to the register path. Zero means no sign-up request ever left the client.
    size_t signUpRequests() const {
        size_t n = 0;
        for (const std::string& request : driver.requests()) {
            n += request.find("register/api/Register.do") != std::string::npos ? 1 : 0;
        }
        return n;
    }
    // Returns the latest register request, or an empty string when there is none, so a find on the
    // result then fails its expectation.
    std::string lastSignUpTarget() const {
        std::string last;
        for (const std::string& request : driver.requests()) {
            if (request.find("register/api/Register.do") != std::string::npos) {
                last = request;
            }
        }
        return last;
    }

    testsupport::ServiceProcess service;
    E2EDriver driver{service};
};

// All cases run on one open form, each submitted and then dismissed with "Try Again". No case may
// reach the service, and each submit logs its command once.
TEST_F(E2ESignUpTest, EveryCheckOfTheFormStopsWithItsMessageAndSendsNothing) {
    // Ages are counted from the app's own year. If localYear returns Y, born(121) is Y-121, one
    // year past the oldest age accepted.
    const int year = OVAppStateMachine::localYear();
    auto born = [&](int age) {
        return std::to_string(year - age);
    };
    struct Case {
        const char* name;
        Form form;
        std::string message;
    };
    // The order of checks matters. An empty user name is reported even though the passwords also
    // differ, so the name is checked first. The password comparison is case-sensitive. A listener
    // of 14 must give a postal code.
    std::vector<Case> cases = {
        {"no user name before mismatching passwords",
         {"", "secret12", "other123", "1990", "90210"},
         "You must enter a username."},
        {"passwords differ in case",
         {"a@b.com", "Secret12", "secret12", "1990", "90210"},
         "The two passwords must match."},
        {"no password", {"a@b.com", "", "", "1990", "90210"}, "You must enter a password."},
        {"five characters",
         {"a@b.com", "abc12", "abc12", "1990", "90210"},
         "Your password is too short."},
        {"no birth year",
         {"a@b.com", "abc123", "abc123", "", "90210"},
         "You must enter your year of birth."},
        {"three digits",
         {"a@b.com", "abc123", "abc123", "199", "90210"},
         "Your birth year must be 4 digits."},
        {"letter in the year",
         {"a@b.com", "abc123", "abc123", "19a0", "90210"},
         "Your birth year should only contain digits."},
        {"born this year",
         {"a@b.com", "abc123", "abc123", born(0), "90210"},
         "Your birth year must be in the past."},
        {"121 years old",
         {"a@b.com", "abc123", "abc123", born(121), "90210"},
         "You can't be THAT old!"},
        {"14 without a postal code",
         {"a@b.com", "abc123", "abc123", born(14), ""},
         "You must enter your U.S. ZIP code or Canadian postal code."},
        {"four digits and a letter",
         {"a@b.com", "abc123", "abc123", "1990", "1234A"},
         "Postal code must be 5-digit U.S. ZIP code or a Canadian postal code."},
        {"hyphen in a Canadian code",
         {"a@b.com", "abc123", "abc123", "1990", "K1A-0B1"},
         "Postal code must be 5-digit U.S. ZIP code or a Canadian postal code."},
        {"four digits",
         {"a@b.com", "abc123", "abc123", "1990", "1234"},
         "Postal code must be 5-digit U.S. ZIP code or a Canadian postal code."},
    };
    // The form is opened once and then reused by every case through "Try Again".
    openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillAndSubmit(c.form);
        expectFailureAndTryAgain(c.message);
    }
    driver.screenshot("sign-up-validation");
    EXPECT_EQ(signUpRequests(), 0u);
    // One log line per submit: the count equals the number of cases.
    EXPECT_EQ(driver.logCount("OVAppStateMachine: handleUICommand (40001)"), cases.size());
}

// Forms that pass every client check reach the service. The postal code goes out URL-encoded and
// normalised, and the form then shows the normalised value.
TEST_F(E2ESignUpTest, PassingFormsAreSentWithTheNormalisedPostalCode) {
    const int year = OVAppStateMachine::localYear();
    // Each passing form reaches the service, which refuses it, so the form stays.
    service.setFault({{"path", "register/api/Register.do"}, {"code", 400}, {"sticky", true}});
    // sentPostalCode is a fragment of the request target; shownPostalCode is what the postal
    // control holds after "Try Again".
    struct Case {
        const char* name;
        Form form;
        std::string sentPostalCode;
        std::string shownPostalCode;
    };
    // 13 may leave the postal code empty. A Canadian code without its space gains one in the
    // middle, keeping its case, and goes out with %20. Age 1 with "12" passes, because "1234" for
    // an adult fails, so young listeners' codes are not format-checked. The trailing "&" pins a
    // field's end, so "postalCode=12" cannot match a longer value.
    std::vector<Case> cases = {
        {"13 without a postal code",
         {"a@b.com", "abc123", "abc123", std::to_string(year - 13), ""},
         "postalCode=&",
         ""},
        {"six-character Canadian code gets its space",
         {"a@b.com", "abc123", "abc123", "1990", "k1a0b1"},
         "postalCode=k1a%200b1",
         "k1a 0b1"},
        {"Canadian code with its space",
         {"a@b.com", "abc123", "abc123", "1990", "K1A 0B1"},
         "postalCode=K1A%200B1",
         "K1A 0B1"},
        {"five digits, password of six and of sixteen",
         {"a@b.com", "abcdefghij123456", "abcdefghij123456", "1990", "90210"},
         "postalCode=90210",
         "90210"},
        {"120 years old",
         {"a@b.com", "abc123", "abc123", std::to_string(year - 120), "90210"},
         "postalCode=90210",
         "90210"},
        {"one year old",
         {"a@b.com", "abc123", "abc123", std::to_string(year - 1), "12"},
         "postalCode=12&",
         "12"},
    };
    openForm();
    size_t sent = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillAndSubmit(c.form);
        // The progress text may be gone before the wait sees it, so a rise in the request count is
        // accepted as well.
        ASSERT_TRUE(driver.waitForText("Creating your account...") ||
                    driver.waitUntil([&] { return signUpRequests() > sent; }));
        expectFailureAndTryAgain("Something went wrong. Please try again.");
        // Exactly one request per submit. ++sent also sets the baseline for the next case's wait.
        ASSERT_EQ(signUpRequests(), ++sent);
        EXPECT_NE(lastSignUpTarget().find(c.sentPostalCode), std::string::npos)
            << lastSignUpTarget();
        // The control shows the normalised code even after a refused submit.
        const platform::ControlInfo* postal = driver.controlById(kPostalCode);
        ASSERT_NE(postal, nullptr);
        EXPECT_EQ(postal->text, c.shownPostalCode);
    }
    // Fixed fields of the last request; the username appears with its "@" URL-encoded.
    std::string target = lastSignUpTarget();
    for (const char* field :
         {"username=a%40b.com", "birthYear=", "newsletter=Y", "termsVersion=%3F", "gender=M",
          "explicit=1", "partner=windowsmobile"}) {
        EXPECT_NE(target.find(field), std::string::npos) << field << " in " << target;
    }
}

// Each service answer code from 400 to 406, and a dropped connection, maps to its own log line and
// message.
TEST_F(E2ESignUpTest, EveryRefusalOfTheServiceHasItsMessage) {
    struct Case {
        nlohmann::json fault;
        const char* logged;
        std::string message;
    };
    // Codes without their own message, such as 406, fall to a generic text that carries the code.
    // A dropped connection gives the network text instead.
    std::vector<Case> cases = {
        {{{"code", 400}},
         "SignUp 400: Unknown (generic) error; try again or contact support",
         "Something went wrong. Please try again."},
        {{{"code", 401}},
         "SignUp 401: Invalid username format (too long, too short, not valid email address)",
         "Your username should be your email address."},
        {{{"code", 402}},
         "SignUp 402: Invalid password format (too long, too short, contains bad characters)",
         "Please choose a different password that only contains letters and numbers."},
        {{{"code", 403}},
         "SignUp 403: IP address has been flagged as a potential attacker; try again later",
         "Account creation temporarily not available. Please try again later."},
        {{{"code", 404}},
         "SignUp 404: Username already exists; use a different username or retrieve your "
         "password",
         "That username is taken. Choose a different one or sign in. Visit "
         "www.orvella.localhost if you need to retrieve your password."},
        {{{"code", 405}},
         "SignUp 405: termsVersion parameter missing",
         "You must accept the terms of service."},
        {{{"code", 406}},
         "An unknown error (SignUp 406) has occurred. Please try again.",
         "An unknown error (SignUp 406) has occurred. Please try again."},
        {{{"drop", true}},
         "handleSignUpNotification: FailureNetwork",
         "Orvella registration servers could not be reached. Check your network connection "
         "and try again."},
    };
    openForm();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The case row is copied so that path can be added without changing the table.
        nlohmann::json fault = c.fault;
        fault["path"] = "register/api/Register.do";
        // This fault is not sticky and is set again before each submit.
        service.setFault(fault);
        fillAndSubmit(Form{});
        expectFailureAndTryAgain(c.message);
        EXPECT_TRUE(driver.logHas(std::string("OVAppStateMachine: ") + c.logged)) << c.logged;
    }
    // Seven, not eight: the dropped connection logs FailureNetwork, which this count does not
    // include.
    EXPECT_EQ(driver.logCount("OVAppStateMachine: handleSignUpNotification: Failure"), 7u);

    // "Cancel" under a refusal leaves the form too, back to the sign-in screen.
    service.setFault({{"path", "register/api/Register.do"}, {"code", 400}});
    fillAndSubmit(Form{});
    ASSERT_TRUE(driver.waitForMessage("Sign Up Failed", "Something went wrong. Please try again.",
                                      "Try Again"));
    // "Cancel" removes both the message and the create-account form in one step.
    ASSERT_TRUE(driver.pressSoftKey("Cancel")) << driver.describe();
    ASSERT_TRUE(driver.waitForStack({E2EDriver::kIntro, E2EDriver::kSignIn})) << driver.stackText();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleUICommand (40002)"));
}

// With no fault, the default form creates the account. The app then signs in with the same email
// and password, and caches the email as the user name.
TEST_F(E2ESignUpTest, ANewAccountSignsInWithWhatWasTypedAndIsCached) {
    openForm();
    driver.screenshot("create-account");
    fillAndSubmit(Form{});
    ASSERT_TRUE(driver.waitForSignedIn()) << driver.stackText() << "\n" << driver.describe();
    EXPECT_TRUE(driver.logHas("OVAppStateMachine: handleSignUpNotification: Success"));
    // The email is matched URL-encoded, as it appears in the request target.
    EXPECT_TRUE(driver.requested("new.listener%40example.com"));
    OVAutoPtr<OVString> user;
    OVAutoPtr<OVString> password;
    ASSERT_TRUE(OVPreferencesImpl::instance()->loadCredentials(user, password));
    EXPECT_EQ(user->utf8(), "new.listener@example.com");
}

} // namespace
