#pragma once

#include "AccountLink.h"

// The shell's request to fill in the user's country and language, answered
// by the account service. Main thread.
class ParseAccountLink : public AccountLink
{
public:
    void updateUserCountryAndLanguageForUser(const QString &userId, Completion completion) override;
};
