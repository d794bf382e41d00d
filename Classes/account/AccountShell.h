#pragma once

#include <memory>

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
    // A new welcome screen, with the application delegate as its delegate,
    // as root of a new navigation stack that becomes the window's root.
    virtual void showWelcomeScreen() = 0;
    // Fills in the user's country and language when the network is there.
    virtual void updateUserCountryAndLanguage() = 0;

    static AccountShell *current();
    static void setCurrent(std::shared_ptr<AccountShell> shell);
};
