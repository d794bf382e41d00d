/*
 * Links the app to a watch session in both directions. Outgoing messages pass through sendMessage
 * only while the watch is reachable. The hole list, the distances and the accuracy are also kept
 * under a mutex so that watchDidConnect can replay them to a watch that arrives later. Incoming
 * messages are answered at once on the session's thread, checked by readRequest and holeNumber,
 * and queued to the main thread, where handle passes them to the delegate. Session callbacks reach
 * this object only after activateSession installs it as the session's delegate.
 */
#include "GolfWatchManager.h"

#include "AppLifecycle.h"
#include "Console.h"
#include "LocalSocketWatchSession.h"
#include "MainQueue.h"
#include "NotificationCenter.h"
#include "WatchLog.h"
#include "WatchSocketPath.h"

#include <QRegularExpression>

#include <cmath>

namespace {

const QString kAction = QStringLiteral("action");
const QString kWakeup = QStringLiteral("wakeup");
// A warning shows at most this many characters of a value from the watch.
constexpr qsizetype kLoggedValueLength = 40;

// A value from the watch as it may appear in a warning: one line, short.
QString shown(const QVariant &value)
{
    // Strings are quoted so that the text "12" can be told apart from the number 12.
    QString text = value.typeId() == QMetaType::QString ? QStringLiteral("\"%1\"").arg(value.toString())
                                                        : value.toString();
    // A value with no text form shows its type name instead, or "null" when the variant has no
    // type.
    if (text.isEmpty())
        text = QString::fromLatin1(value.typeName() ? value.typeName() : "null");
    // The text is cut first and then escaped for the console.
    return Console::escaped(text.left(kLoggedValueLength));
}

} // namespace

GolfWatchManager::GolfWatchManager(std::shared_ptr<WatchSession> session)
    : m_session(std::move(session))
{
    // Both notifications share one handler, which tells them apart by name. The observer key is
    // this pointer, so the destructor removes both with one call.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const auto update
        = [this](const Notification &notification) { updateWatchWithIOSRecentActiveStatus(notification); };
    center.addObserver(static_cast<const void *>(this), AppLifecycle::kDidBecomeActiveNotification, update);
    center.addObserver(static_cast<const void *>(this), AppLifecycle::kWillResignActiveNotification, update);
}

GolfWatchManager::~GolfWatchManager()
{
    // The observers are removed first so that no lifecycle callback reaches the manager while it
    // is being destroyed. After that the session stops calling back into it.
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
    if (m_session)
        m_session->setDelegate(nullptr);
}

std::shared_ptr<GolfWatchManager> GolfWatchManager::overLocalSocket()
{
    QString error;
    const QString path = WatchSocketPath::configured(&error);
    // A missing socket path is only logged; the manager is still built, on the empty path.
    if (path.isEmpty())
        Console::warning(lcWatch, QStringLiteral("The watch link has no socket: %1").arg(error));
    return std::make_shared<GolfWatchManager>(std::make_shared<LocalSocketWatchSession>(path));
}

void GolfWatchManager::activateSession()
{
    // The delegate is set before activate, so an activation result reported at once is not lost.
    m_session->setDelegate(this);
    m_session->activate();
}

void GolfWatchManager::sendMessage(const QVariantMap &message)
{
    // An unreachable watch means the message is dropped, not queued.
    if (!m_session->isReachable())
        return;
    // The empty handlers ignore both the reply and any failure.
    m_session->sendMessage(
        message, [](const QVariantMap &) {}, [](const QString &) {});
}

void GolfWatchManager::sendLatest(QVariantMap GolfWatchManager::*latest, const QVariantMap &message)
{
    {
        std::lock_guard lock(m_latestMutex);
        // The member pointer picks which kept message is replaced, for example m_latestHoles from
        // sendHoleInfoWith.
        this->*latest = message;
    }
    // Kept before reachability is read: a watch connecting meanwhile gets
    // the message from one side or the other, perhaps twice, never not.
    sendMessage(message);
}

void GolfWatchManager::sendGpsIsInactive(bool inactive)
{
    // Only turning inactive clears the kept messages. Turning active again leaves them empty until
    // new state is sent.
    if (inactive) {
        // The round's distances are no longer shown: a later watch must
        // not get them as if they were.
        std::lock_guard lock(m_latestMutex);
        m_latestHoles.clear();
        m_latestDistances.clear();
        m_latestAccuracy.clear();
    }
    // The flag itself is not kept, so only a watch that is reachable now receives it.
    sendMessage({ { kGpsInactive, inactive } });
}

void GolfWatchManager::sendHoleInfoWith(
    const QVariantList &holeRecords, const QString &currentHole, const QString &totalHole)
{
    sendLatest(&GolfWatchManager::m_latestHoles,
        { { kStatusChange, true }, { kHoleInfo, holeRecords }, { kCurrentHole, currentHole },
            { kTotalHole, totalHole } });
}

void GolfWatchManager::sendDistanceBack(
    const QString &back, const QString &front, const QString &center, const QString &hole)
{
    sendLatest(&GolfWatchManager::m_latestDistances, { { kLocationChange, holeRecord(back, front, center, hole) } });
}

void GolfWatchManager::sendChangeHoleTo(const QString &hole)
{
    {
        // A later watch learns the hole from the kept hole list.
        std::lock_guard lock(m_latestMutex);
        // The current hole is patched into the kept hole list only when one exists. With none
        // kept, the change is sent but not remembered.
        if (!m_latestHoles.isEmpty())
            m_latestHoles.insert(kCurrentHole, hole);
    }
    sendMessage({ { kHoleChange, hole } });
}

void GolfWatchManager::sendAccuracy(qint64 level, qint64 hole)
{
    // For example, level 4 on hole 7 goes out as "4,7".
    sendLatest(&GolfWatchManager::m_latestAccuracy, { { kAccuracy, QStringLiteral("%1,%2").arg(level).arg(hole) } });
}

void GolfWatchManager::watchDidConnect()
{
    // The messages are copied under the lock and sent after it is released, so a slow send never
    // holds up the main thread's writes.
    QVariantMap latest[3];
    {
        std::lock_guard lock(m_latestMutex);
        latest[0] = m_latestHoles;
        latest[1] = m_latestDistances;
        latest[2] = m_latestAccuracy;
    }
    // Straight on the session: the watch has only just become reachable.
    for (const QVariantMap &message : latest) {
        // Messages that were never set, or were cleared when GPS went inactive, are skipped. The
        // order is holes, then distances, then accuracy.
        if (!message.isEmpty())
            m_session->sendMessage(message, [](const QVariantMap &) {}, [](const QString &) {});
    }
}

void GolfWatchManager::updateWatchWithIOSRecentActiveStatus(const Notification &notification)
{
    // A context that cannot be kept changes nothing the user would see.
    m_session->updateApplicationContext(
        { { kIsIOSActive, notification.name == AppLifecycle::kDidBecomeActiveNotification } });
}

void GolfWatchManager::activationDidComplete(ActivationState state, const QString &error)
{
    // Any state other than Activated does nothing, and the error text is not used.
    if (state != ActivationState::Activated)
        return;
    // Straight on the session: it decides whether the watch gets them.
    m_session->sendMessage({ { kAction, kWakeup } }, nullptr, nullptr);
    // An empty data message whose outcome is only logged at detail level, then an empty
    // application context.
    m_session->sendMessageData(
        QByteArray(), [](const QByteArray &) { Console::detail(lcWatch, QString()); },
        [](const QString &why) { Console::detail(lcWatch, QStringLiteral("error: %1").arg(why)); });
    m_session->updateApplicationContext({});
}

std::optional<qint64> GolfWatchManager::holeNumber(const QVariant &value)
{
    double number = 0;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Numeric variants are read as a double and checked below like parsed text.
        number = value.toDouble();
        break;
    case QMetaType::QString: {
        // Whole or decimal text; digits only, so that "12abc" or "1e3" is
        // not read as a hole.
        static const QRegularExpression numeric(QStringLiteral("^[+-]?[0-9]{1,9}(\\.[0-9]*)?$"));
        // Surrounding spaces are trimmed first. "12", "+3", "7." and " 12.50 " match, while
        // "12abc", "1e3", "" and ten-digit text do not.
        const QString text = value.toString().trimmed();
        if (!numeric.match(text).hasMatch())
            return std::nullopt;
        // Only the part before the dot is read, so "12.9" asks for 12 and "-0.5" reads as -0,
        // which the range check rejects.
        number = text.section(QLatin1Char('.'), 0, 0).toDouble();
        break;
    }
    default:
        return std::nullopt;
    }
    // Rejects NaN and infinite values from numeric variants.
    if (!std::isfinite(number))
        return std::nullopt;
    // Truncates toward zero: 12.7 gives 12, 0.9 gives 0 and is rejected, 99.9 gives 99, and 100 is
    // rejected.
    const double whole = std::trunc(number);
    if (whole < 1 || whole > double(kMaxHoleNumber))
        return std::nullopt;
    return qint64(whole);
}

GolfWatchManager::Request GolfWatchManager::readRequest(const QVariantMap &message)
{
    Request request;
    const auto hole = message.constFind(kHoleChange);
    if (hole != message.constEnd()) {
        request.hole = holeNumber(*hole);
        // A hole change that is present but invalid makes the whole message an error, even if it
        // also reports a connection.
        if (!request.hole) {
            request.error = QStringLiteral("the hole change %1 is not a hole number from 1 to %2")
                                .arg(shown(*hole))
                                .arg(kMaxHoleNumber);
            return request;
        }
    }
    // The key's presence alone counts, whatever its value.
    request.watchConnected = message.contains(kWatchAppConnected);
    return request;
}

void GolfWatchManager::didReceiveMessage(const QVariantMap &message, const ReplyHandler &replyHandler)
{
    // The answer goes out before the message is handled, and whatever it
    // holds.
    replyHandler({ { kReceived, true } });
    const Request request = readRequest(message);
    if (!request.error.isEmpty()) {
        Console::warning(lcWatch, QStringLiteral("Dropped a message from the watch: %1").arg(request.error));
        return;
    }
    // A message that asks for nothing is not queued.
    if (!request.hole && !request.watchConnected)
        return;
    // The request is copied into the task. The weak pointer to m_life expires when the manager is
    // destroyed, so a task queued earlier then does nothing instead of using this.
    MainQueue::async([this, life = std::weak_ptr<int>(m_life), request] {
        if (!life.expired())
            handle(request);
    });
}

void GolfWatchManager::handle(const Request &request)
{
    WatchLinkDelegate *target = delegate();
    // Without a delegate the request is dropped.
    if (!target)
        return;
    // When a message holds both, the hole change is delivered before the connect notice.
    if (request.hole)
        target->didReceiveChangeHoleMessageWithHoleNumber(*request.hole);
    if (request.watchConnected)
        target->didReceiveWatchConnectMessage();
}
