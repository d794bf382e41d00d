#pragma once

#include <QString>

// Where the watch link listens, and whether that place may be taken.
// Threads: any thread.
class WatchSocketPath
{
public:
    static inline const QString kSocketName = QStringLiteral("pinlore-watch.sock");

    // The setting ([watch] socket) when given, else defaultPath().
    static QString configured(QString *error = nullptr);
    // "pinlore-watch.sock" in $XDG_RUNTIME_DIR; without one, in a folder
    // of this user only under the temporary folder (made with mode 0700).
    // Empty, with `error`, when no such folder can be had safely.
    static QString defaultPath(QString *error = nullptr);
    // True when a server may listen at `path`: nothing is there, or a stale
    // socket of this user, which is removed. Refuses anything else (another
    // user's file, a file that is not a socket, a socket another program
    // still serves), with `error` saying why.
    static bool prepare(const QString &path, QString *error = nullptr);
    // A non-blocking listening socket at `path` that only this user may
    // use: bound in a fresh private folder beside it, closed to others, then
    // moved into place, so it is never open to anyone else, whatever the
    // umask. -1, with `error`, when that fails.
    static int listen(const QString &path, QString *error = nullptr);
    // Removes the socket file of a server that stops listening.
    static void remove(const QString &path);
};
