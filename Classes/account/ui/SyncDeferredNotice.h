#pragma once

#include "OnceNotice.h"

// Tells the golfer, once per run and in the app's language, that the
// backend refused the synchronisation's requests for now (its rate limit)
// and that the account will be brought up to date at a later launch.
// Main thread only (the synchronisation's news comes from a worker).
class SyncDeferredNotice : public OnceNotice
{
public:
    explicit SyncDeferredNotice(QObject *parent = nullptr);
};
