#pragma once

#include <QObject>

#include <functional>

class QApplication;
class QWidget;

// For start-up measurements of whole processes: with the option
// "--quit-after-first-paint" the program prints one line once its first
// window has painted:
//
//   first-paint monotonic_ns=<CLOCK_MONOTONIC at first paint>
//     since_start_ms=<ms since the process started> peak_rss_kib=<VmHWM>
//     libraries=<shared objects mapped> web_engine_processes=<children>
//     mapped=<libraries of the web engine, multimedia, positioning, Quick,
//     QML, Qt Network, Qt Print Support, Qt PDF and the network stack that
//     are mapped, by name, or "none"> screen=<class of the screen in front>
//
// (one line), and the same line starting "first-screen" once the first
// screen that is not a stand-in (the launch picture, setPlaceholder) has
// painted, which may be the same paint; then it quits. A parent that read
// CLOCK_MONOTONIC before it started the process gets exec -> first paint
// from the first number. The same class measures the app and the bare
// window it is compared with.
// Main thread only.
class FirstPaintReport : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *kOption = "--quit-after-first-paint";

    // Installs the report when the arguments ask for it; true then.
    static bool installIfAsked(QApplication &app);
    // The screen shown while the first real one is made: its paint is the
    // first paint, not the first screen's.
    static void setPlaceholder(const QObject *screen);
    // Finds the screen in front in a window (the line names its class);
    // without one, the window is named.
    using ScreenFinder = std::function<const QObject *(QWidget *window)>;
    static void setScreenFinder(ScreenFinder find);

    // The libraries the start screen should not need that are mapped into
    // this process now, as "WebEngine,Multimedia,...,libcurl" or "none".
    static QString optionalLibrariesMapped();
    // How many shared objects this process has mapped now.
    static int librariesMapped();
    // Web engine helper processes started by this one.
    static int webEngineProcesses();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstPaintReport(QApplication &app);
    // The line's figures, taken now.
    static QByteArray measurement(const QString &screen);

    QApplication &m_app;
    bool m_firstSeen = false;
    bool m_screenSeen = false;
};
