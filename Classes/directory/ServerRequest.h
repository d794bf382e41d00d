#pragma once

#include "StopToken.h"
#include "ZRDataItem.h"

#include <QList>
#include <QPair>
#include <QString>

#include <functional>

// The requests of the club and course web service. Every call is one
// synchronous HTTPS GET below <base address>/Quarn-App-Suite/ whose XML
// reply becomes a tree of records; none when nothing usable came back (no
// connection, time-out, a status other than 2xx, an empty or broken body).
// Each query value is percent-encoded on its own, so no text a user types
// can add or change a parameter.
//
// Holds no state: callable from any thread, and each call blocks its thread
// for up to the time-out, so callers use worker threads.
class ServerRequest
{
public:
    // Completion of the list calls: the reply root (or none) and whether it
    // holds at least one record. Runs on the calling thread.
    using ListCompletion = std::function<void(ZRDataItem::Ptr root, bool found)>;
    using Query = QList<QPair<QString, QString>>;

    static ServerRequest &sharedInstanceOf();

    // `stop` (the task's token) ends a request within a fraction of a
    // second; a stopped request gives none.
    ZRDataItem::Ptr getListOfClubs(const QString &keyword, int module, const StopToken &stop = {}) const;
    ZRDataItem::Ptr getListOfClubsByID(const QString &clubId, int module) const;
    ZRDataItem::Ptr getCoursesForClub(const QString &clubId, int module, const StopToken &stop = {}) const;
    ZRDataItem::Ptr getScorecardForCourse(const QString &courseId, const StopToken &stop = {}) const;
    ZRDataItem::Ptr getGPSForCourse(const QString &courseId, const StopToken &stop = {}) const;
    // Longitude first, as the service expects it; six decimals each.
    ZRDataItem::Ptr getListOfNearestClubs(float longitude, float latitude, int module) const;
    ZRDataItem::Ptr getClub(const QString &clubId, int module) const;
    void getListOfCountires(const ListCompletion &completion, const StopToken &stop = {}) const;
    void getListOfRegionForCountry(
        const QString &country, const ListCompletion &completion, const StopToken &stop = {}) const;
    // The region is sent only when it is not empty.
    void getListOfClubForCountry(const QString &country, const QString &region,
        const ListCompletion &completion, const StopToken &stop = {}) const;

    // Reply helpers.
    static bool success(const ZRDataItem::Ptr &reply);
    static qint64 detailcode(const ZRDataItem::Ptr &reply);
    // Renames "channel" to "container" and "message" to "item".
    static QString validateElement(const QString &name);
    // Percent-encodes everything but letters, digits and "-._~" (UTF-8).
    static QString URLEncodeStringFromString(const QString &text);

    // The full address of an endpoint path ("ws/golfClubsSearch.php") with
    // its query.
    static QString address(const QString &path, const Query &query);

private:
    ZRDataItem::Ptr fetch(const QString &path, const Query &query, const StopToken &stop = {}) const;
    void fetchList(const QString &path, const Query &query, const ListCompletion &completion,
        const StopToken &stop) const;
};
