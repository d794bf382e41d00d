#pragma once

#include <QString>

// The backend client's set-up at start, with the application id, client key
// and server address of the settings (the account layer declares and reads
// them). The application delegate installs the account layer's client in
// ShellServices; this default records the call in the service log. Main
// thread.
class BackendClient
{
public:
    virtual ~BackendClient() = default;
    virtual void configure();
    // Registers the installation, user and session record classes.
    virtual void registerSubclasses();
};
