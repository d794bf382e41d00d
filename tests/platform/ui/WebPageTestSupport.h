#pragma once

#include <QEventLoop>
#include <QTimer>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineView>

// Waiting for a real web engine in tests.
namespace webtest {

// Runs the script in the page and waits for its value (invalid on time-out).
inline QVariant evaluate(QWebEnginePage *page, const QString &script, int timeoutMs = 10000)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (!done)
        loop.exec();
    return result;
}

// Waits until the signal fires (true) or the time is up (false).
template <class Sender, class Signal> bool waitFor(Sender *sender, Signal signal, int timeoutMs = 15000)
{
    bool fired = false;
    QEventLoop loop;
    const auto connection = QObject::connect(sender, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return fired;
}

// Waits for the next finished load; its ok flag, or false on time-out.
inline bool waitForLoad(QWebEngineView *view, int timeoutMs = 15000)
{
    bool ok = false;
    bool fired = false;
    QEventLoop loop;
    const auto connection = QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool success) {
        ok = success;
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return fired && ok;
}

// Lets the engine work until the condition holds (true) or the time is up.
template <class Condition> bool waitUntil(Condition condition, int timeoutMs = 15000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (condition())
            return true;
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return condition();
}

// Lets the engine work for a while (for navigations that are refused and so
// finish nothing).
inline void settle(int ms = 300)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace webtest
