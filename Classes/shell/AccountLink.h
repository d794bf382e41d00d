#pragma once

#include <QString>

#include <functional>

// What the launch asks of the account layer besides its screens: filling in
// the user's country and language on the backend. The account module
// installs its own in ShellServices; this default records the request and
// completes with NO. Main thread.
class AccountLink
{
public:
    using Completion = std::function<void(bool succeeded, const QString &error)>;

    virtual ~AccountLink() = default;
    virtual void updateUserCountryAndLanguageForUser(const QString &userId, Completion completion);
};
