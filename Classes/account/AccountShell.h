#pragma once

#include <memory>

class UserInfoDelegate;

// What the account screens ask of the app shell: the steps of a logout that
// belong to the shell, and the country update after an e-mail change. The
// application delegate installs its own; without one these steps do nothing.
// Main thread only.
class AccountShell
{
public:
    virtual ~AccountShell() = default;

    // Stops the rule-picture download queue.
    virtual void cancelSync() = 0;
    // The receiver of the user id once someone logs in again: the
    // application delegate, given to the welcome screen a logout puts up.
    virtual UserInfoDelegate *userInfoDelegate() = 0;
    // Fills in the user's country and language when the network is there.
    virtual void updateUserCountryAndLanguage() = 0;

    static AccountShell *current();
    static void setCurrent(std::shared_ptr<AccountShell> shell);
};
