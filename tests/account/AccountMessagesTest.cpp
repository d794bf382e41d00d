/*
 * Checks which message keys AccountMessages picks for backend error codes when logging in,
 * registering, changing the email and resetting the password. It also checks that
 * AccountSettings::validEmail accepts an address only when the whole text is one address whose
 * top-level part has two to twelve letters.
 */
#include "AccountMessages.h"
#include "AccountSettings.h"

#include <gtest/gtest.h>

namespace {

TEST(AccountMessagesTest, MessagesByBackendCode)
{
    using namespace AccountMessages;
    EXPECT_EQ(loginFailure(101), "3775-TextEmailPasswordWrong");
    // Codes without a message of their own expect the connection-error key: 100 and 209 when
    // logging in, 101 when registering.
    EXPECT_EQ(loginFailure(100), "3958-ConnectionError");
    EXPECT_EQ(loginFailure(209), "3958-ConnectionError");
    EXPECT_EQ(registrationFailure(202), "3819-TextEmailAddressRegistered");
    EXPECT_EQ(registrationFailure(203), "3819-TextEmailAddressRegistered");
    EXPECT_EQ(registrationFailure(101), "3958-ConnectionError");
    // The backend's password policy refuses the password: said so, not
    // blamed on the connection.
    EXPECT_EQ(registrationFailure(142), "RegistrationTextPasswordTooShort");
    // An email change instead expects the wrong-password key for both 101 and 100.
    EXPECT_EQ(emailChangeFailure(202), "3773-TextEmailAddressAvailable");
    EXPECT_EQ(emailChangeFailure(101), "3774-TextPasswordWrong");
    EXPECT_EQ(emailChangeFailure(100), "3774-TextPasswordWrong");
    // A reset answers a title and a text; the title stays empty except for code 205.
    EXPECT_EQ(passwordReset(true, 0), (Message { "", "3777-TextPasswordResetSuccess" }));
    EXPECT_EQ(passwordReset(false, 205),
        (Message { "3780-TextTitleNoPassword", "3781-TextEmailAddressNotRegistered" }));
    EXPECT_EQ(passwordReset(false, 101), (Message { "", "3778-TextPasswordResetFailed" }));
}

TEST(AccountMessagesTest, EmailCheckMatchesTheWholeText)
{
    // Blanks at either end, a second address after a newline and a non-ASCII letter must each
    // fail, so a match inside the text is not enough.
    const std::pair<const char *, bool> cases[] = {
        { "golfer@example.com", true },
        { "First.Last+tag%x_y-z@sub.example.museum", true },
        { "a@b.cd", true },
        { "a@b.c", false }, // top-level part of one letter
        { "a@b.abcdefghijklm", false }, // thirteen letters
        { "a@b.abcdefghijkl", true }, // twelve
        { "", false },
        { " a@b.cd", false },
        { "a@b.cd ", false },
        { "a b@c.de", false },
        { "ab.cd", false },
        { "a@b.cd\nx@y.zz", false },
        { "jörg@example.com", false },
    };
    // Streaming the text names the failing case in the test output.
    for (const auto &[text, valid] : cases)
        EXPECT_EQ(AccountSettings::validEmail(QString::fromUtf8(text)), valid) << text;
}

} // namespace
