/*
 * Measures start-up when the app is launched with the report option. An application-wide event
 * filter watches widget paints. It prints a first-paint line for the very first paint, and a
 * first-screen line for the first paint whose front screen is not the registered placeholder;
 * after that second line it quits the app. Each line holds clock, memory, library and
 * web-engine-process figures read from Linux /proc files and clocks. The screen comes from a
 * finder the program supplies, and otherwise the painted widget's window stands for it.
 */
#include "FirstPaintReport.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cxxabi.h>
#include <typeinfo>

#include <unistd.h>

namespace {

qint64 monotonicNs()
{
    timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    // Seconds and nanoseconds joined into one nanosecond count.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Milliseconds since the kernel started this process (its start time is
// kept in clock ticks since boot).
double sinceStartMs()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // The command name may hold spaces or parentheses, so the fields are split after the last ')'.
    const QByteArray text = stat.readAll();
    // Field 22, counted after the command name in parentheses.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    // After the name, field 3 is at index 0, so field 22, the start time, is at index 19.
    if (fields.size() < 20)
        return -1;
    const double startTicks = fields.at(19).toDouble();
    timespec now {};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    // Boot time is used because the start time counts ticks since boot. A start of 1000 ticks at
    // 100 ticks per second is 10000 ms.
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

qint64 peakRssKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // VmHWM is the peak resident size. Its first word after the label is the number of kB.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

QPointer<const QObject> &placeholder()
{
    // The QPointer clears itself when the placeholder screen is destroyed, so a dead placeholder
    // never matches.
    static QPointer<const QObject> screen;
    return screen;
}

FirstPaintReport::ScreenFinder &screenFinder()
{
    static FirstPaintReport::ScreenFinder find;
    return find;
}

// The screen in front in the painted widget's window, as the program finds
// it; else the window itself (a bare window).
const QObject *screenInFront(QWidget *widget)
{
    QWidget *window = widget->window();
    const QObject *screen = screenFinder() ? screenFinder()(window) : nullptr;
    return screen ? screen : static_cast<const QObject *>(window);
}

// The dynamic type's name, also of a class without its own meta-object.
QString typeName(const QObject *object)
{
    if (!object)
        return QStringLiteral("none");
    const char *mangled = typeid(*object).name();
    int status = 0;
    // std::free accepts a null pointer. When demangling fails, the mangled name is reported
    // instead.
    char *demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && demangled ? demangled : mangled);
    std::free(demangled);
    return name;
}

} // namespace

FirstPaintReport::FirstPaintReport(QApplication &app)
    : QObject(&app)
    , m_app(app)
{
    // A filter on the application sees the events of every object, so paints in any window are
    // caught.
    app.installEventFilter(this);
}

void FirstPaintReport::setPlaceholder(const QObject *screen)
{
    placeholder() = screen;
}

void FirstPaintReport::setScreenFinder(ScreenFinder find)
{
    screenFinder() = std::move(find);
}

bool FirstPaintReport::installIfAsked(QApplication &app)
{
    if (!app.arguments().contains(QLatin1String(kOption)))
        return false;
    // The report is parented to the app, which owns it.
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
        // A plain substring test on the whole maps text: any path containing "libQt6" followed by
        // the name counts.
        if (text.contains(QByteArray("libQt6") + name))
            mapped << QString::fromLatin1(name);
    }
    // The network stack, loaded on the first request, and the rule book's
    // database, loaded with the first store.
    for (const char *name : { "libcurl", "libssl", "libgnutls", "libsqlite3" }) {
        // For example, "/usr/lib/libssl.so.3" matches libssl.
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
        // Paths are taken from the first slash, and the set counts a file mapped several times
        // only once.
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
        // Entries that are not processes, or are already gone, fail to open and are skipped.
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
    // Once a real screen has been reported, every event passes untouched.
    if (m_screenSeen || event->type() != QEvent::Paint || !watched->isWidgetType())
        return false;
    const QObject *screen = screenInFront(static_cast<QWidget *>(watched));
    const bool standIn = placeholder() && screen == placeholder().data();
    const bool first = !m_firstSeen;
    // After the first paint, the placeholder's repaints are ignored. A first paint that already
    // shows a real screen sets both flags and gives both lines from one measurement.
    if (!first && standIn)
        return false;
    m_firstSeen = true;
    m_screenSeen = !standIn;
    // After the rest of this paint pass, which draws the whole window; one
    // measurement for both lines when the first paint is the first screen's.
    QTimer::singleShot(0, this, [this, first, standIn, name = typeName(screen)] {
        const QByteArray line = measurement(name);
        if (first)
            std::printf("first-paint %s\n", line.constData());
        if (!standIn) {
            std::printf("first-screen %s\n", line.constData());
            // The filter is removed before quitting, so paints during shutdown report nothing.
            m_app.removeEventFilter(this);
            m_app.quit();
        }
        // Flushed so that a reader on a pipe gets each line at once.
        std::fflush(stdout);
    });
    return false;
}

QByteArray FirstPaintReport::measurement(const QString &screen)
{
    // A single line of key=value pairs, the same for both reports.
    return QStringLiteral("monotonic_ns=%1 since_start_ms=%2 peak_rss_kib=%3 libraries=%4 "
                          "web_engine_processes=%5 mapped=%6 screen=%7")
        .arg(monotonicNs())
        .arg(qint64(sinceStartMs()))
        .arg(peakRssKiB())
        .arg(librariesMapped())
        .arg(webEngineProcesses())
        .arg(optionalLibrariesMapped(), screen)
        .toLatin1();
}
