#pragma once

#include <QString>

// Receives the user id (the e-mail address as typed) once a user has logged
// in or registered; the application delegate implements it and runs the
// launch. Main thread.
class UserInfoDelegate
{
public:
    virtual ~UserInfoDelegate() = default;
    virtual void doneWithUserId(const QString &userId) = 0;
};

// What the login screen reports to the welcome screen. Main thread.
class UserDetailsInfoDelegate
{
public:
    virtual ~UserDetailsInfoDelegate() = default;
    virtual void doneWithUserIdLogin(const QString &userId) = 0;
};
