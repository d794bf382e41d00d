#include "FileFailure.h"

#include "Console.h"

#include <QFile>

#include <mutex>

namespace {

struct State
{
    std::mutex mutex;
    FileFailure::Sink sink;
};

State &state()
{
    static State instance;
    return instance;
}

thread_local bool consoleOnly = false;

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

} // namespace

void FileFailure::saveFailed(const QString &path, const QString &reason)
{
    report(QStringLiteral("Not saved: %1: %2").arg(path, reason));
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

void FileFailure::setDiagnosticSink(Sink sink)
{
    std::lock_guard lock(state().mutex);
    state().sink = std::move(sink);
}
