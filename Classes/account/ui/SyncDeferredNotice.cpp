/*
 * Sets up a OnceNotice with the backend's deferred notification, its title and message keys and a
 * name, starting from BackendSync::wasDeferred().
 */
#include "SyncDeferredNotice.h"

#include "BackendSync.h"

SyncDeferredNotice::SyncDeferredNotice(QObject *parent)
    : OnceNotice({ BackendSync::kDeferredNotification, QStringLiteral("SyncDeferred-Title"),
                     QStringLiteral("SyncDeferred-Message"), QStringLiteral("syncDeferredNotice") },
        BackendSync::wasDeferred(), parent)
{ }
