#pragma once

#include <QString>

// A failure as the backend reports it: Parse's error code and its message.
// A request that never got a Parse answer (no connection, time-out, a reply
// that is not Parse's) carries kConnectionFailed. Code 0 means no error.
struct ParseError
{
    static constexpr int kConnectionFailed = 100;
    static constexpr int kObjectNotFound = 101; // also "invalid user name or password"
    // A unique key the object would share with another one of its class.
    static constexpr int kDuplicateValue = 137;
    static constexpr int kValidationError = 142; // the password policy refused the password
    static constexpr int kInvalidSessionToken = 209;
    static constexpr int kUsernameTaken = 202;
    static constexpr int kEmailTaken = 203;
    static constexpr int kEmailNotFound = 205;

    int code = 0;
    QString message;

    bool isError() const { return code != 0; }
};
