#include "FirstPaintReport.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <ctime>

#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds since the kernel started this process (its start time is
// kept in clock ticks since boot).
double sinceStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // Field 22, counted after the command name in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble();
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

} // namespace

FirstPaintReport::FirstPaintReport(QApplication &app)
    : QObject(&app)
    , m_app(app)
{
    app.installEventFilter(this);
}

bool FirstPaintReport::installIfAsked(QApplication &app)
{
    if (!app.arguments().contains(QLatin1String(kOption)))
        return false;
    new FirstPaintReport(app);
    return true;
}

QString FirstPaintReport::optionalLibrariesMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return QStringLiteral("unknown");
    const QByteArray text = maps.readAll();
    QStringList mapped;
    for (const char *name : { "WebEngine", "Multimedia", "Positioning", "Quick", "Qml", "Network", "PrintSupport",
             "Pdf", "OpenGL" }) {
        if (text.contains(QByteArray("libQt6") + name))
            mapped << QString::fromLatin1(name);
    }
    // The network stack, loaded on the first request, and the rule book's
    // database, loaded with the first store.
    for (const char *name : { "libcurl", "libssl", "libgnutls", "libsqlite3" }) {
        if (text.contains(QByteArray("/") + name + ".so"))
            mapped << QString::fromLatin1(name);
    }
    return mapped.isEmpty() ? QStringLiteral("none") : mapped.join(QLatin1Char(','));
}

int FirstPaintReport::librariesMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return -1;
    QSet<QByteArray> files;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash >= 0 && line.contains(".so"))
            files.insert(line.mid(slash));
    }
    return int(files.size());
}

int FirstPaintReport::webEngineProcesses()
{
    // Children of this process whose name says web engine.
    const QByteArray self = QByteArray::number(qint64(::getpid()));
    int count = 0;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QByteArray name;
        bool child = false;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                name = line.mid(5).trimmed();
            else if (line.startsWith("PPid:"))
                child = line.mid(5).trimmed() == self;
        }
        if (child && name.contains("WebEngine"))
            ++count;
    }
    return count;
}

bool FirstPaintReport::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()) {
        m_seen = true;
        // After the rest of this paint pass, which draws the whole window.
        QTimer::singleShot(0, this, &FirstPaintReport::report);
    }
    return false;
}

void FirstPaintReport::report()
{
    const qint64 at = monotonicNs();
    const double since = sinceStartMs();
    std::printf("first-paint monotonic_ns=%lld since_start_ms=%lld peak_rss_kib=%lld libraries=%d "
                "web_engine_processes=%d mapped=%s\n",
        static_cast<long long>(at), static_cast<long long>(since), static_cast<long long>(peakRssKiB()),
        librariesMapped(), webEngineProcesses(), qPrintable(optionalLibrariesMapped()));
    std::fflush(stdout);
    m_app.removeEventFilter(this);
    m_app.quit();
}
