#include "DesktopNotifier.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QVariantMap>

#include <optional>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");

std::optional<QDBusConnection> &testBus()
{
    // Never destroyed: a connection's end uses Qt's D-Bus manager, which
    // may be gone by then at the process's end.
    static auto &bus = *new std::optional<QDBusConnection>;
    return bus;
}

} // namespace

bool DesktopNotifier::notify(const QString &summary, const QString &body)
{
    const QDBusConnection bus = testBus() ? *testBus() : QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kService).value())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/Notifications"), kService, QStringLiteral("Notify"));
    // app name, replaces id, icon, summary, body, actions, hints, time-out
    call << QStringLiteral("Pinlore") << 0u << QString() << summary << body << QStringList() << QVariantMap()
         << -1;
    return bus.send(call);
}

void DesktopNotifier::setBusForTests(const QDBusConnection &bus)
{
    testBus() = bus;
}

void DesktopNotifier::clearBusForTests()
{
    testBus().reset();
}
