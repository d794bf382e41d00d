#pragma once

#include "AccountLink.h"
#include "AccountShell.h"
#include "BackendClient.h"

// The account layer behind the shell's service interfaces, and the shell's
// part in the account screens (logout, e-mail change). Main thread only.

// Filling in the user's country and language on the backend.
class ParseAccountLink : public AccountLink
{
public:
    void updateUserCountryAndLanguageForUser(const QString &userId, Completion completion) override;
};

// The backend client, configured from its own settings at start.
class ParseBackendClient : public BackendClient
{
public:
    void configure() override;
    void registerSubclasses() override;
};

// What a logout and an e-mail change ask of the shell.
class AppAccountShell : public AccountShell
{
public:
    void cancelSync() override;
    UserInfoDelegate *userInfoDelegate() override;
    void updateUserCountryAndLanguage() override;
};
