#pragma once

#include <QString>

#include <functional>

// Reports what went wrong with the app's own files, so that no failed save
// and no damaged file passes without a word: every report goes to the
// console and to the diagnostic log (when one is attached), and a failed
// save also to the user's notice (when the app attached one). Any thread.
class FileFailure
{
public:
    using Sink = std::function<void(const QString &)>;
    using NoticeSink = std::function<void(const QString &path, const QString &reason)>;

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

    // The receiver that tells the user of failed saves (the app installs it
    // with its windows; an empty sink detaches it). It is called on the
    // failing thread, outside any lock of this class, and hands the report
    // over to the GUI thread itself. Saves that fail under ConsoleOnly or
    // ScreenTells don't reach it.
    static void setNoticeSink(NoticeSink sink);

    // While one lives, this thread's reports skip the diagnostic log and the
    // user's notice: the log reports its own failed writes under it.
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

    // While one lives, this thread's failed saves raise no user notice: the
    // screen that saves tells the user itself, in its own words.
    class ScreenTells
    {
    public:
        ScreenTells();
        ~ScreenTells();
        ScreenTells(const ScreenTells &) = delete;
        ScreenTells &operator=(const ScreenTells &) = delete;

    private:
        bool m_previous;
    };
};
