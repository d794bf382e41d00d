#pragma once

#include "GeoPosition.h"
#include "GpsMath.h"
#include "ZRDataItem.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

// What the GPS screen shows and sends, without its widgets: the hole shown,
// the last fix, the green distances of that hole in the user's unit, the
// par line, the tee row, the paging through the holes in play and the watch
// feed. Course, tees, holes, GPS points, the current hole and the started
// flag stay the active round's (SCRoundDC); the unit is the settings
// record's. The screen runs these steps and sets its labels from the
// results. Main thread only (it writes the application state and talks to
// the watch link).
class GpsScreenModel
{
public:
    struct Distances
    {
        QString front;
        QString center;
        QString back;
    };

    struct TeeLabel
    {
        QString text; // the hole length in the user's unit, or ""
        QColor colour;
    };

    // The screen is about to appear: a course other than the one shown last
    // restarts the watch's full hole list.
    void willAppear();
    // The screen appeared: the round's current hole, its distinct tee
    // colours (the first tee of each) and the course's "gps_active".
    void didAppear();
    // The screen went: a course without GPS tells the watch.
    void didDisappear();

    // A fix arrived: keep it and run applyGpsValues (its result).
    bool location(const GeoPosition &fix);

    // The distances of the hole shown from the last fix, and the watch
    // feed. False, changing nothing and sending nothing, without a fix or
    // without a GPS record for the hole.
    bool applyGpsValues();
    // Sends the whole course's distances to the watch (first fix after a
    // reset).
    void locationsForAllholes();

    // Paging. The target, or none when it leaves the holes in play (then
    // nothing changed). `fromWatch` pages to that hole without telling the
    // watch back.
    std::optional<qint64> page(bool forward);
    std::optional<qint64> pageToHoleFromWatch(qint64 hole, bool *forward);

    // Course facts.
    static bool hasCourse();
    bool hasGps() const { return m_active == 1; }
    qint64 active() const { return m_active; }
    void readActive();
    QString title() const;
    QString holeCaption() const;
    QString parText() const;
    QList<TeeLabel> teeLabels() const;

    qint64 numberOfHole() const { return m_numberOfHole; }
    int backgroundNumber() const { return m_backgroundNumber; }
    const Distances &distances() const { return m_distances; }
    std::optional<GeoPosition> currentLocation() const { return m_currentLocation; }
    QString accuracyText() const;

    static QString unitSetting();
    // The three texts for a hole's GPS record from a fix: "%.0f" in the
    // user's unit, "---" for a missing point.
    static Distances distancesFor(
        const ZRDataItem::Ptr &gpsItem, const GeoPosition &fix, const QString &unit);

private:
    void goToHole(qint64 hole, bool forward, bool tellWatch);

    std::optional<GeoPosition> m_currentLocation;
    Distances m_distances;
    QList<ZRDataItem::Ptr> m_finalTees;
    QString m_currentCourse;
    qint64 m_numberOfHole = 1;
    qint64 m_holeNumberFromWatch = 0;
    qint64 m_active = 0;
    int m_backgroundNumber = 1;
};
