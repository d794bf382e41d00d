#include "FileFailure.h"

#include "Console.h"

#include <QFile>

#include <mutex>

namespace {

struct State
{
    std::mutex mutex;
    FileFailure::Sink sink;
    FileFailure::NoticeSink notice;
};

State &state()
{
    // Never destroyed: the sinks hold their owners' objects.
    static State &instance = *new State;
    return instance;
}

thread_local bool consoleOnly = false;
thread_local bool screenTells = false;

void report(const QString &text)
{
    Console::warning(lcPlatform, text);
    FileFailure::Sink sink;
    {
        std::lock_guard lock(state().mutex);
        sink = state().sink;
    }
    // Called outside the lock. The log's own failures go to the console
    // only, or a full disk would recurse (or deadlock on the log's lock).
    if (sink && !consoleOnly) {
        const FileFailure::ConsoleOnly guard;
        sink(text);
    }
}

// The user hears of a failed save unless the screen tells them itself, or
// the diagnostic log failed to write its own lines: those are no change of
// the user's, and the notice, once shown, logs lines of its own, which would
// fail again and raise it again as long as the disk is full.
void tellUser(const QString &path, const QString &reason)
{
    if (consoleOnly || screenTells)
        return;
    FileFailure::NoticeSink notice;
    {
        std::lock_guard lock(state().mutex);
        notice = state().notice;
    }
    if (notice)
        notice(path, reason);
}

} // namespace

void FileFailure::saveFailed(const QString &path, const QString &reason)
{
    report(QStringLiteral("Not saved: %1: %2").arg(path, reason));
    tellUser(path, reason);
}

QString FileFailure::keepDamaged(const QString &path, const QString &reason)
{
    const QString copy = path + QStringLiteral(".damaged");
    QFile::remove(copy);
    const bool kept = QFile::copy(path, copy);
    report(kept ? QStringLiteral("Damaged file %1 (%2); kept as %3").arg(path, reason, copy)
                : QStringLiteral("Damaged file %1 (%2); no copy could be kept").arg(path, reason));
    return kept ? copy : QString();
}

FileFailure::ConsoleOnly::ConsoleOnly()
    : m_previous(consoleOnly)
{
    consoleOnly = true;
}

FileFailure::ConsoleOnly::~ConsoleOnly()
{
    consoleOnly = m_previous;
}

FileFailure::ScreenTells::ScreenTells()
    : m_previous(screenTells)
{
    screenTells = true;
}

FileFailure::ScreenTells::~ScreenTells()
{
    screenTells = m_previous;
}

void FileFailure::setDiagnosticSink(Sink sink)
{
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}

void FileFailure::setNoticeSink(NoticeSink sink)
{
    std::lock_guard lock(state().mutex);
    state().notice = std::move(sink);
}
