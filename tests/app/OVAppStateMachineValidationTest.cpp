// The create-account checks on their own, for the limits the form's fields never let a
// listener reach (a user name over 50 characters, a password over 16).
#include "app/OVAppStateMachine.h"

#include <gtest/gtest.h>

namespace {

// One sign-up form per row. A null message means the form must pass, and normalised is the postal
// code expected afterwards. For a failing row, normalised is null, and the postal code must stay
// exactly as typed.
struct Case {
    const char* email;
    const char* password;
    const char* confirmation;
    const char* birthYear;
    const char* postalCode;
    const char* message; // null: passes
    const char* normalised;
};

// Builds each form field from the row's narrow text.
OVAutoPtr<OVString> s(const char* text) {
    return OVString::fromNarrow(text);
}

class ValidationTest : public ::testing::TestWithParam<Case> {};

// In the first row the password pair, the birth year and the postal code are also bad, yet only
// the username message comes back. The result is the message of the first failing check, not a
// list of messages.
TEST_P(ValidationTest, FirstFailingCheckGivesTheMessage) {
    const Case& c = GetParam();
    OVAppStateMachine::SignUpForm form;
    form.email = s(c.email);
    form.password = s(c.password);
    form.passwordConfirmation = s(c.confirmation);
    form.birthYear = s(c.birthYear);
    form.postalCode = s(c.postalCode);
    // 2026 is the current year. So 2026 and 2030 are not in the past, 1906 (120 years back) passes
    // and 1905 is too old. Births from 2013 on (13 years or less) may leave the postal code empty,
    // while 2012 must give one.
    OVAutoPtr<OVString> message = OVAppStateMachine::validateSignUp(form, 2026);
    if (c.message == nullptr) {
        // The streamed text is built only when the expectation fails, which means only when a
        // message exists.
        EXPECT_FALSE(message) << message->utf8();
        // Passing normalises the code: "k1a0b1" becomes "k1a 0b1", so a space is inserted and the
        // letter case is kept. "K1A 0B1" stays as it is.
        EXPECT_EQ(form.postalCode->utf8(), c.normalised);
    } else {
        ASSERT_TRUE(message);
        EXPECT_EQ(message->utf8(), c.message);
        EXPECT_EQ(form.postalCode->utf8(), c.postalCode) << "a failed form keeps its code";
    }
}

// Namespace-scope strings, so the c_str pointers held by the rows stay valid for the whole suite.
// 50 characters pass and 51 fail.
const std::string k50(50, 'a');
const std::string k51(51, 'a');

// Passwords must be 6 to 16 characters: "abc12" (5) fails, 16 passes and 17 fails. "19900" fails
// on length before the digit check, while "-990" has four characters but not all are digits. For
// postal codes, "K1A-0B1" is rejected for its hyphen, "1A1 A1A" for the wrong letter and digit
// order, and "1234A" and "902101" for not being five digits.
INSTANTIATE_TEST_SUITE_P(
    Table, ValidationTest,
    ::testing::Values(
        Case{"", "x", "y", "", "", "You must enter a username.", nullptr},
        Case{k51.c_str(), "abc123", "abc123", "1990", "90210", "Your username is too long.",
             nullptr},
        Case{k50.c_str(), "abc123", "abc123", "1990", "90210", nullptr, "90210"},
        Case{"a@b", "abc123", "abc124", "1990", "90210", "The two passwords must match.", nullptr},
        Case{"a@b", "", "", "1990", "90210", "You must enter a password.", nullptr},
        Case{"a@b", "abc12", "abc12", "1990", "90210", "Your password is too short.", nullptr},
        Case{"a@b", "abcdefghijklmnopq", "abcdefghijklmnopq", "1990", "90210",
             "Your password is too long.", nullptr},
        Case{"a@b", "abcdefghijklmnop", "abcdefghijklmnop", "1990", "90210", nullptr, "90210"},
        Case{"a@b", "abc123", "abc123", "", "90210", "You must enter your year of birth.", nullptr},
        Case{"a@b", "abc123", "abc123", "19900", "90210", "Your birth year must be 4 digits.",
             nullptr},
        Case{"a@b", "abc123", "abc123", "-990", "90210",
             "Your birth year should only contain digits.", nullptr},
        Case{"a@b", "abc123", "abc123", "2026", "90210", "Your birth year must be in the past.",
             nullptr},
        Case{"a@b", "abc123", "abc123", "2030", "90210", "Your birth year must be in the past.",
             nullptr},
        Case{"a@b", "abc123", "abc123", "2025", "", nullptr, ""},
        Case{"a@b", "abc123", "abc123", "2013", "", nullptr, ""},
        Case{"a@b", "abc123", "abc123", "2012", "",
             "You must enter your U.S. ZIP code or Canadian postal code.", nullptr},
        Case{"a@b", "abc123", "abc123", "1906", "90210", nullptr, "90210"},
        Case{"a@b", "abc123", "abc123", "1905", "90210", "You can't be THAT old!", nullptr},
        Case{"a@b", "abc123", "abc123", "1990", "k1a0b1", nullptr, "k1a 0b1"},
        Case{"a@b", "abc123", "abc123", "1990", "K1A 0B1", nullptr, "K1A 0B1"},
        Case{"a@b", "abc123", "abc123", "1990", "K1A-0B1",
             "Postal code must be 5-digit U.S. ZIP code or a Canadian postal code.", nullptr},
        Case{"a@b", "abc123", "abc123", "1990", "1A1 A1A",
             "Postal code must be 5-digit U.S. ZIP code or a Canadian postal code.", nullptr},
        Case{"a@b", "abc123", "abc123", "1990", "1234A",
             "Postal code must be 5-digit U.S. ZIP code or a Canadian postal code.", nullptr},
        Case{"a@b", "abc123", "abc123", "1990", "902101",
             "Postal code must be 5-digit U.S. ZIP code or a Canadian postal code.", nullptr}));

} // namespace
