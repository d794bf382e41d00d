#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// Receives hole changes asked for on the watch. The screen showing the round
// (GPS screen or round screen) makes itself the delegate each time it is
// about to appear, so the last one shown wins.
class WatchLinkDelegate
{
public:
    virtual ~WatchLinkDelegate() = default;
    virtual void didReceiveChangeHoleMessageWithHoleNumber(qint64 hole) = 0;
    virtual void didReceiveWatchConnectMessage() {}
};

// The link to the companion watch app, as the launch, the course choice, the
// round screen and the GPS screen use it. Distances travel as text ("%.0f",
// "---" or "NA"), hole numbers as "%ld" text. The GPS module replaces this
// default (which records the calls in the service log) with its watch
// session. Main thread.
class WatchLink
{
public:
    // The keys of the dictionaries exchanged with the watch.
    static inline const QString kGpsInactive = QStringLiteral("SCWatchApp_Message_GPSInactive");
    static inline const QString kStatusChange = QStringLiteral("SCWatchApp_Message_StatusChange");
    static inline const QString kHoleInfo = QStringLiteral("SCWatchApp_HoleInfo");
    static inline const QString kCurrentHole = QStringLiteral("SCWatchApp_CurrentHole");
    static inline const QString kTotalHole = QStringLiteral("SCWatchApp_TotalHole");
    static inline const QString kLocationChange = QStringLiteral("SCWatchApp_Message_LocationChange");
    static inline const QString kHoleChange = QStringLiteral("SCWatchApp_Message_HoleChange");
    static inline const QString kAccuracy = QStringLiteral("SCWatchApp_GPSAccuracy");
    static inline const QString kHoleBack = QStringLiteral("SCWatchApp_Hole_Back");
    static inline const QString kHoleCenter = QStringLiteral("SCWatchApp_Hole_Center");
    static inline const QString kHoleFront = QStringLiteral("SCWatchApp_Hole_Front");
    static inline const QString kWatchAppConnected = QStringLiteral("SCWatchApp_Message_WatchAppConnected");
    static inline const QString kReceived = QStringLiteral("received");
    static inline const QString kIsIOSActive = QStringLiteral("isIOSActive");

    virtual ~WatchLink() = default;
    // Failures stay inside the link.
    virtual void activateSession();
    virtual void sendGpsIsInactive(bool inactive);
    // The full list of hole records, the current hole and the last hole in
    // play.
    virtual void sendHoleInfoWith(const QVariantList &holeRecords, const QString &currentHole,
        const QString &totalHole);
    // One record for the current hole. Note the argument order: back, front,
    // centre.
    virtual void sendDistanceBack(const QString &back, const QString &front, const QString &center,
        const QString &hole);
    virtual void sendChangeHoleTo(const QString &hole);
    virtual void sendAccuracy(qint64 level, qint64 hole);

    // `delegate` must also be a WatchLinkDelegate; it is not owned and is
    // forgotten when destroyed. nullptr clears it.
    void setDelegate(QObject *delegate) { m_delegate = delegate; }
    WatchLinkDelegate *delegate() const { return dynamic_cast<WatchLinkDelegate *>(m_delegate.data()); }

    // A hole distance record as it travels in the hole list and in a
    // location change.
    static QVariantMap holeRecord(const QString &back, const QString &front, const QString &center,
        const QString &hole);

private:
    QPointer<QObject> m_delegate;
};
