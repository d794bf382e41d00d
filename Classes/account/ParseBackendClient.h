#pragma once

#include "BackendClient.h"

// The shell's backend set-up at start, carried out on the account service's
// live client. Main thread.
class ParseBackendClient : public BackendClient
{
public:
    void configure(const QString &applicationId, const QString &clientKey, const QString &server) override;
    // Record types need no registration with a REST client.
    void registerSubclasses() override { }
};
