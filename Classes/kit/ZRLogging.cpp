#include "ZRLogging.h"

#include "AtomicFile.h"
#include "Bundle.h"
#include "Clock.h"
#include "FileFailure.h"
#include "ResettableState.h"
#include "UIDevice.h"
#include "ZRFileUtility.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>

#include <mutex>

namespace {

struct State
{
    // Guards the fields and every append, so lines never interleave. Plain,
    // not re-entrant: nothing called under it takes it again.
    std::mutex mutex;
    bool enabled = false;
    QString path;
    bool containsError = false;
    ZRLogging::Console *console = nullptr;

    void reset()
    {
        std::lock_guard lock(mutex);
        enabled = false;
        path.clear();
        containsError = false;
        console = nullptr;
    }
};

State &state()
{
    static ResettableState<State> shared;
    return shared.get();
}

QString logFolder()
{
    return QStringLiteral("%1/log/").arg(ZRFileUtility::basePath());
}

void append(const QString &path, const QString &html)
{
    // Opened and closed for each write, so the file is complete at any
    // moment; a failed write is cut back off.
    const FileFailure::ConsoleOnly quiet; // this log's lock is held
    AtomicFile::append(path, html.toUtf8());
}

// Called with the state's lock held.
void appendLocked(const QString &html)
{
    if (!state().path.isEmpty())
        append(state().path, html);
}

} // namespace

void ZRLogging::enableLogging()
{
    const bool enabled = Bundle::loggingEnabled();
    std::lock_guard lock(state().mutex);
    state().enabled = enabled;
}

bool ZRLogging::isLoggingEnabled()
{
    std::lock_guard lock(state().mutex);
    return state().enabled;
}

void ZRLogging::start(bool stampFileName)
{
    // Failed saves and damaged files of the platform layer reach the log too.
    FileFailure::setDiagnosticSink([](const QString &text) { ZRLogging::error(text); });
    enableLogging();
    // A log that is off asks nothing of the device (no console texts about a
    // missing network interface).
    if (!isLoggingEnabled())
        return;
    // Read before taking the lock: finding the device's address may take a moment.
    const QString bundle = Bundle::bundleIdentifier();
    const QString device = UIDevice::currentDevice().uniqueGlobalDeviceIdentifierMacAddress();
    std::lock_guard lock(state().mutex);
    if (!state().enabled)
        return;
    state().containsError = false;
    const QString folder = logFolder();
    QDir().mkpath(folder);
    if (stampFileName) {
        QString stamp = timeStamp();
        stamp.remove(QLatin1Char(':')).remove(QLatin1Char('-')).remove(QLatin1Char(' '));
        state().path = QStringLiteral("%1/log/%2-%3.html").arg(ZRFileUtility::basePath(), bundle, stamp);
    } else {
        state().path = QStringLiteral("%1/log/%2.html").arg(ZRFileUtility::basePath(), bundle);
    }
    appendLocked(QStringLiteral("<html><body>"));
    appendLocked(QStringLiteral("Bundle: %1<br>Device: %2<br>Start: %3<br><br>")
                     .arg(bundle.toHtmlEscaped(), device.toHtmlEscaped(), timeStamp()));
}

void ZRLogging::stop()
{
    std::lock_guard lock(state().mutex);
    if (!state().enabled)
        return;
    appendLocked(QStringLiteral("</body></html>"));
    state().path.clear();
    state().containsError = false;
}

void ZRLogging::writeHTML(const QString &html)
{
    std::lock_guard lock(state().mutex);
    appendLocked(html);
}

void ZRLogging::write(int kind, const QString &text)
{
    if (kind != 0 && kind != 1)
        return;
    Console *console = nullptr;
    {
        std::lock_guard lock(state().mutex);
        if (!state().enabled)
            return;
        // Messages carry outside text (file names, server answers): never markup.
        const QString escaped = text.toHtmlEscaped();
        if (kind == 1) {
            appendLocked(QStringLiteral("%1 <span style='font-weight:bold; color:red'>%2</span><br>")
                             .arg(timeStamp(), escaped));
            console = state().console;
        } else {
            appendLocked(QStringLiteral("%1 %2<br>").arg(timeStamp(), escaped));
        }
    }
    if (console)
        console->writeError(text);
}

void ZRLogging::log(const QString &text)
{
    write(0, text);
}

void ZRLogging::logText(const QString &label, const QString &text)
{
    write(0, QStringLiteral("%1: %2").arg(label, text));
}

void ZRLogging::logInteger(const QString &label, qint32 value)
{
    write(0, QStringLiteral("%1: %2").arg(label, QString::number(value)));
}

void ZRLogging::logBoolean(const QString &label, bool value)
{
    write(0, QStringLiteral("%1: %2").arg(label, value ? QStringLiteral("yes") : QStringLiteral("no")));
}

void ZRLogging::error(const QString &text)
{
    {
        std::lock_guard lock(state().mutex);
        state().containsError = true;
    }
    write(1, text);
}

bool ZRLogging::containsError()
{
    std::lock_guard lock(state().mutex);
    return state().containsError;
}

QString ZRLogging::pathOfLogFile()
{
    std::lock_guard lock(state().mutex);
    return state().path.isEmpty() ? QString() : state().path;
}

void ZRLogging::removeAll()
{
    std::lock_guard lock(state().mutex);
    const QString folder = logFolder();
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
}

QString ZRLogging::timeStamp()
{
    return QLocale::c().toString(Clock::now().toUTC(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

void ZRLogging::setConsole(Console *console)
{
    std::lock_guard lock(state().mutex);
    state().console = console;
}
