#include "IdleTimer.h"

#include "Console.h"
#include "ResettableState.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>

#include <optional>
#include <utility>

namespace {

const QString kService = QStringLiteral("org.freedesktop.ScreenSaver");
const QString kPath = QStringLiteral("/org/freedesktop/ScreenSaver");
// A screen saver answers within milliseconds; the bound matters only at
// quit, where an inhibition still on its way is awaited.
constexpr int kCallTimeoutMs = 2000;
// At quit the release is awaited, briefly, so that it leaves before the
// process does.
constexpr int kQuitTimeoutMs = 1000;

struct State
{
    bool disabled = false;
    // The inhibition the screen saver granted, while the app holds one.
    std::optional<uint> cookie;
    // An Inhibit call still on its way; its answer decides what to keep.
    QPointer<QDBusPendingCallWatcher> inhibiting;
    bool quitting = false;
    std::optional<QDBusConnection> testBus;

    void reset()
    {
        delete inhibiting;
        *this = State();
    }
};

State &state()
{
    static ResettableState<State> shared;
    return shared.get();
}

QDBusConnection bus()
{
    return state().testBus ? *state().testBus : QDBusConnection::sessionBus();
}

QDBusMessage screenSaverCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kService, method);
}

QString failure(const QString &method, const QDBusError &error)
{
    return QStringLiteral("%1.%2 failed: %3")
        .arg(kService, method, Console::escaped(error.name() + QStringLiteral(": ") + error.message()));
}

void release(uint cookie)
{
    const QString what = QStringLiteral("The screen saver may stay held off: ");
    QDBusMessage call = screenSaverCall(QStringLiteral("UnInhibit"));
    call << cookie;
    if (state().quitting) {
        const QDBusMessage reply = bus().call(call, QDBus::Block, kQuitTimeoutMs);
        if (reply.type() == QDBusMessage::ErrorMessage)
            Console::warning(lcPlatform, what + failure(QStringLiteral("UnInhibit"), QDBusError(reply)));
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(bus().asyncCall(call, kCallTimeoutMs));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [what](QDBusPendingCallWatcher *done) {
            done->deleteLater();
            if (done->isError())
                Console::warning(lcPlatform, what + failure(QStringLiteral("UnInhibit"), done->error()));
        });
}

void inhibit()
{
    State &s = state();
    if (s.cookie || s.inhibiting)
        return; // held, or on its way
    const QString what = QStringLiteral("The display may lock while measuring: ");
    const QDBusConnection connection = bus();
    if (!connection.isConnected()) {
        const QString reason = connection.lastError().message();
        Console::warning(lcPlatform,
            what + QStringLiteral("no session bus")
                + (reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Console::escaped(reason))));
        return;
    }
    QDBusMessage call = screenSaverCall(QStringLiteral("Inhibit"));
    call << QStringLiteral("Pinlore") << QStringLiteral("Measuring a shot");
    s.inhibiting = new QDBusPendingCallWatcher(connection.asyncCall(call, kCallTimeoutMs));
    QObject::connect(s.inhibiting, &QDBusPendingCallWatcher::finished, s.inhibiting,
        [what](QDBusPendingCallWatcher *done) {
            done->deleteLater();
            State &s = state();
            s.inhibiting = nullptr;
            const QDBusPendingReply<uint> reply = *done;
            if (reply.isError()) {
                Console::warning(lcPlatform, what + failure(QStringLiteral("Inhibit"), reply.error()));
                return;
            }
            if (s.disabled)
                s.cookie = reply.value();
            else
                release(reply.value()); // enabled again while the call was on its way
        });
}

// Nothing stays inhibited after the app: an inhibition on its way is awaited
// so that it can be released too.
void releaseAtQuit()
{
    State &s = state();
    s.disabled = false;
    s.quitting = true;
    if (s.inhibiting)
        s.inhibiting->waitForFinished();
    if (s.cookie)
        release(*std::exchange(s.cookie, std::nullopt));
    s.quitting = false;
}

void releaseAtQuitOnce()
{
    static bool connected = false;
    QCoreApplication *app = QCoreApplication::instance();
    if (connected || !app)
        return;
    connected = true;
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &releaseAtQuit);
}

} // namespace

void IdleTimer::setDisabled(bool disabled)
{
    State &s = state();
    if (s.disabled == disabled)
        return;
    s.disabled = disabled;
    Console::detail(
        lcPlatform, disabled ? QStringLiteral("Display kept on") : QStringLiteral("Display may lock again"));
    releaseAtQuitOnce();
    if (disabled)
        inhibit();
    else if (s.cookie)
        release(*std::exchange(s.cookie, std::nullopt));
}

bool IdleTimer::isDisabled()
{
    return state().disabled;
}

void IdleTimer::setBusForTests(const QDBusConnection &bus)
{
    state().testBus = bus;
}
