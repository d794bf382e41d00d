#pragma once

#include "ZRDataItem.h"

#include <QString>

#include <optional>

// Rules for the directory's records and their files. Ids sent by the web
// service or the backend become part of file names only when they are plain
// decimal numbers or plain ASCII letters and digits, so a reply can never make the app read, write or delete
// a file outside Documents/data. Every file name is built from the checked id.
//
// Stateless; callable from any thread.
class DirectoryRecords
{
public:
    struct GeoPoint
    {
        double latitude = 0;
        double longitude = 0;
    };

    // 1 to 18 ASCII digits (the web service's ids), or up to 32 ASCII
    // letters and digits with at least one letter (the account backend's
    // object ids).
    static bool isValidId(const QString &id);

    // "club-<id>", "scorecard-<id>", "xdata-<id>" (record files in the
    // folder "data"); a null text, logged, for an id that is not valid.
    static QString clubFileName(const QString &clubId);
    static QString scorecardFileName(const QString &courseId);
    static QString xdataFileName(const QString &courseId);
    // Documents/data/<name>.data for a file name made above.
    static QString recordFilePath(const QString &fileName);
    // Documents/data/thumbnail-<id>.jpg, or a null text for an invalid id.
    static QString thumbnailPath(const QString &clubId);

    // Saves the record as Documents/data/<fileName>.data, replacing the
    // file atomically; a failure is logged with the file and the reason.
    static bool saveRecord(const ZRDataItem::Ptr &record, const QString &fileName);
    // Deletes the file when it exists (a missing file is no error here).
    static void removeFileIfPresent(const QString &path);

    // The valid ids of the root's children joined with "," (the club's
    // "childIds"); the empty text when there are none.
    static QString joinedIds(const ZRDataItem::Ptr &root);

    // Hole lengths are in metres when "measured_in" is "meter" or empty.
    static bool isMetric(const ZRDataItem::Ptr &course);
    // The "front", "center" or "back" point of a hole-position record;
    // none when a coordinate is missing or 0.
    static std::optional<GeoPoint> gpsPoint(const ZRDataItem::Ptr &hole, const QString &which);
};
