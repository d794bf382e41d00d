/*
 * A default watch link that sends nothing to a watch. Each send records its call in the service
 * log under "watch", with its arguments under their own names. holeRecord builds the map that one
 * hole takes in a hole list.
 */
#include "WatchLink.h"

#include "ServiceLog.h"

#include <QJsonArray>

void WatchLink::activateSession()
{
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("activateSession"));
}

void WatchLink::sendGpsIsInactive(bool inactive)
{
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("sendGpsIsInactive"),
        { { QStringLiteral("inactive"), inactive } });
}

void WatchLink::sendHoleInfoWith(const QVariantList &holeRecords, const QString &currentHole,
    const QString &totalHole)
{
    // QJsonArray::fromVariantList turns the list of hole maps into JSON objects for the log entry.
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("sendHoleInfoWith"),
        { { QStringLiteral("holes"), QJsonArray::fromVariantList(holeRecords) },
            { QStringLiteral("currentHole"), currentHole }, { QStringLiteral("totalHole"), totalHole } });
}

void WatchLink::sendDistanceBack(const QString &back, const QString &front, const QString &center,
    const QString &hole)
{
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("sendDistanceBack"),
        { { QStringLiteral("back"), back }, { QStringLiteral("front"), front },
            { QStringLiteral("center"), center }, { QStringLiteral("hole"), hole } });
}

void WatchLink::sendChangeHoleTo(const QString &hole)
{
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("sendChangeHoleTo"),
        { { QStringLiteral("hole"), hole } });
}

void WatchLink::sendAccuracy(qint64 level, qint64 hole)
{
    ServiceLog::shared().record(QStringLiteral("watch"), QStringLiteral("sendAccuracy"),
        { { QStringLiteral("level"), level }, { QStringLiteral("hole"), hole } });
}

QVariantMap WatchLink::holeRecord(const QString &back, const QString &front, const QString &center,
    const QString &hole)
{
    // Maps back, front and center to their keys and the hole to kCurrentHole. All four stay as the
    // text the caller formatted.
    return { { kHoleBack, back }, { kHoleFront, front }, { kHoleCenter, center }, { kCurrentHole, hole } };
}
