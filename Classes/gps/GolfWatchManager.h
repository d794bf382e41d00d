#pragma once

#include "WatchLink.h"
#include "WatchSession.h"

#include <QVariant>

#include <memory>
#include <mutex>
#include <optional>

struct Notification;

// The app's side of the link to the companion watch app. Messages go out
// only while the watch is reachable and are otherwise dropped: nothing is
// queued or retried. The "isIOSActive" application context follows the
// app's active state whether or not the watch is reachable. Every message
// from the watch is answered {"received": true} on the session's thread at
// once, then checked, and its hole change handed to the delegate on the
// main thread; a message whose values are of the wrong type or out of range
// is dropped with a warning.
// A watch that connects mid-round gets the latest hole list (with the
// current hole), distances and accuracy as soon as it is reachable, since
// each goes out only when it changes; GPS turning inactive forgets them.
// Threads: the sends and the delegate on the main thread; the session's
// callbacks on its own thread.
class GolfWatchManager : public WatchLink, private WatchSessionDelegate
{
public:
    // Hole numbers a watch may ask for; the screens further keep to the
    // holes in play.
    static constexpr qint64 kMaxHoleNumber = 99;

    explicit GolfWatchManager(std::shared_ptr<WatchSession> session);
    ~GolfWatchManager() override;
    GolfWatchManager(const GolfWatchManager &) = delete;
    GolfWatchManager &operator=(const GolfWatchManager &) = delete;

    // Over the local socket of the settings.
    static std::shared_ptr<GolfWatchManager> overLocalSocket();

    WatchSession *session() const { return m_session.get(); }

    void activateSession() override;
    void sendGpsIsInactive(bool inactive) override;
    void sendHoleInfoWith(
        const QVariantList &holeRecords, const QString &currentHole, const QString &totalHole) override;
    void sendDistanceBack(
        const QString &back, const QString &front, const QString &center, const QString &hole) override;
    void sendChangeHoleTo(const QString &hole) override;
    void sendAccuracy(qint64 level, qint64 hole) override;

    // The one send path: to a reachable watch, else dropped.
    void sendMessage(const QVariantMap &message);
    // "isIOSActive" is true exactly for the did-become-active notification.
    void updateWatchWithIOSRecentActiveStatus(const Notification &notification);

    // What a message from the watch asks for, once checked.
    struct Request
    {
        std::optional<qint64> hole;
        bool watchConnected = false;
        // Set when the message is malformed; nothing else is then used.
        QString error;
    };
    static Request readRequest(const QVariantMap &message);
    // A number or numeric text, cut to a whole number (12.7 asks for 12),
    // within 1 to kMaxHoleNumber.
    static std::optional<qint64> holeNumber(const QVariant &value);

private:
    void activationDidComplete(ActivationState state, const QString &error) override;
    void didReceiveMessage(const QVariantMap &message, const ReplyHandler &replyHandler) override;
    void watchDidConnect() override;
    void handle(const Request &request);
    // Keeps `message` as the latest of its kind, then sends it.
    void sendLatest(QVariantMap GolfWatchManager::*latest, const QVariantMap &message);

    std::shared_ptr<WatchSession> m_session;
    // The latest of each state message (empty: none), for a watch that
    // connects later. Written on the main thread, read on the session's.
    std::mutex m_latestMutex;
    QVariantMap m_latestHoles;
    QVariantMap m_latestDistances;
    QVariantMap m_latestAccuracy;
    // Work queued for the main thread is dropped once the manager is gone.
    std::shared_ptr<int> m_life = std::make_shared<int>(0);
};
