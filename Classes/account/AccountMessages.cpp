/*
 * Maps backend error codes to localisation keys for each account action; any code not singled out
 * falls back to a general key.
 */
#include "AccountMessages.h"

#include "ParseError.h"

namespace AccountMessages {

QString loginFailure(int code)
{
    // Only a not-found object counts as a wrong address or password; every other code reads as a
    // connection error.
    if (code == ParseError::kObjectNotFound)
        return QStringLiteral("3775-TextEmailPasswordWrong");
    return QStringLiteral("3958-ConnectionError");
}

QString registrationFailure(int code)
{
    if (code == ParseError::kUsernameTaken || code == ParseError::kEmailTaken)
        return QStringLiteral("3819-TextEmailAddressRegistered");
    // The backend's password policy: the user can mend this, a connection
    // error would send them away to try later.
    if (code == ParseError::kValidationError)
        return QStringLiteral("RegistrationTextPasswordTooShort");
    return QStringLiteral("3958-ConnectionError");
}

QString emailChangeFailure(int code)
{
    if (code == ParseError::kUsernameTaken || code == ParseError::kEmailTaken)
        return QStringLiteral("3773-TextEmailAddressAvailable");
    // Any code other than a taken name or address is shown as a wrong password.
    return QStringLiteral("3774-TextPasswordWrong");
}

Message passwordReset(bool success, int code)
{
    if (success)
        return { QString(), QStringLiteral("3777-TextPasswordResetSuccess") };
    // Only an unknown address gets a titled alert; other failures keep an empty title for the
    // one-button form.
    if (code == ParseError::kEmailNotFound)
        return { QStringLiteral("3780-TextTitleNoPassword"),
            QStringLiteral("3781-TextEmailAddressNotRegistered") };
    return { QString(), QStringLiteral("3778-TextPasswordResetFailed") };
}

} // namespace AccountMessages
