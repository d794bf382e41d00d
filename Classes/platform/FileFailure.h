#pragma once

#include <QString>

#include <functional>

// Reports what went wrong with the app's own files, so that no failed save
// and no damaged file passes without a word: every report goes to the
// console and to the diagnostic log (when one is attached). Any thread.
class FileFailure
{
public:
    using Sink = std::function<void(const QString &)>;

    // A save of `path` that did not happen, and why.
    static void saveFailed(const QString &path, const QString &reason);

    // A file of the user's that cannot be read: it is copied beside itself
    // as "<path>.damaged" (replacing an older copy) before the next save
    // overwrites it, so that it can still be recovered by hand. Returns the
    // copy's path, or a null text when the copy failed.
    static QString keepDamaged(const QString &path, const QString &reason);

    // The diagnostic log's receiver of these reports (set by the log when it
    // starts; an empty sink detaches it).
    static void setDiagnosticSink(Sink sink);

    // While one lives, this thread's reports skip the diagnostic log: the
    // log reports its own failed writes under it.
    class ConsoleOnly
    {
    public:
        ConsoleOnly();
        ~ConsoleOnly();
        ConsoleOnly(const ConsoleOnly &) = delete;
        ConsoleOnly &operator=(const ConsoleOnly &) = delete;

    private:
        bool m_previous;
    };
};
