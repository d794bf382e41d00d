#pragma once

#include <QString>

// The backend client's set-up at start. The account layer installs its own
// client in ShellServices; this default records the call in the service log
// (whether an id and key were set, the server address; never the key).
// Main thread.
class BackendClient
{
public:
    virtual ~BackendClient() = default;
    virtual void configure(const QString &applicationId, const QString &clientKey, const QString &server);
    // Registers the installation, user and session record classes.
    virtual void registerSubclasses();
};
