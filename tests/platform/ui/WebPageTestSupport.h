#pragma once

#include "WebView.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QTimer>
#include <QVariant>

// Waiting for (and clicking in) a real web engine in tests.
namespace webtest {

// Runs the script in the page and waits for its value (invalid on time-out).
inline QVariant evaluate(
    WebView *view, const QString &script, WebView::World world = WebView::World::Page, int timeoutMs = 10000)
{
    QVariant result;
    bool done = false;
    QEventLoop loop;
    view->runJavaScript(
        script,
        [&](const QVariant &value) {
            result = value;
            done = true;
            loop.quit();
        },
        world);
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
inline bool waitForLoad(WebView *view, int timeoutMs = 15000)
{
    bool ok = false;
    bool fired = false;
    QEventLoop loop;
    const auto connection = QObject::connect(view, &WebView::loadFinished, &loop, [&](bool success) {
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

// A JavaScript string literal of text.
inline QString jsString(QString text)
{
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\''), QStringLiteral("\\'"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Clicks the point of the page (in CSS pixels from its top left corner)
// with the mouse, as a user would (the engine sees real input, not a
// script's click()). False when there is no engine.
inline bool clickAt(WebView *view, const QPointF &pagePoint)
{
    QWidget *target = view->inputWidget();
    if (!target)
        return false;
    const QPointF point = pagePoint * view->zoomFactor();
    const QPointF global = target->mapToGlobal(point);
    QMouseEvent press(
        QEvent::MouseButtonPress, point, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(
        QEvent::MouseButtonRelease, point, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    return true;
}

// Waits until the page has drawn two frames since now (false on time-out):
// the engine routes a mouse event by what its last frame shows, so a click
// sent before the page's first frame, or before a scroll was drawn, is lost.
inline bool waitForFrames(WebView *view)
{
    evaluate(view,
        "window.__webtestFramed = false; requestAnimationFrame(function () {"
        " requestAnimationFrame(function () { window.__webtestFramed = true; }); }); true");
    return waitUntil([&] { return evaluate(view, "window.__webtestFramed === true").toBool(); }, 10000);
}

// Clicks the middle of the first element that matches selector with the
// mouse. False when there is no such element or no engine.
inline bool click(WebView *view, const QString &selector)
{
    const QVariantList centre = evaluate(view,
        "(function() { var e = document.querySelector(" + jsString(selector)
            + "); if (!e) return null; e.scrollIntoView({block: 'center'});"
              " var r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })()")
                                    .toList();
    return centre.size() == 2 && waitForFrames(view)
        && clickAt(view, QPointF(centre[0].toDouble(), centre[1].toDouble()));
}

} // namespace webtest
