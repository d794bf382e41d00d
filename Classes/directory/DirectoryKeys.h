#pragma once

#include "ZRRecordKeys.h"

#include <QString>

// The keys of the directory's records: the web service's club, course, tee,
// hole and hole-position properties, the properties the app adds, and the
// names of the directory's record files (folder "data").
namespace DirectoryKeys {

// Club.
using ZRRecordKeys::kFullOfficialName;
using ZRRecordKeys::kId;
using ZRRecordKeys::kThumbnail;
using ZRRecordKeys::kThumbnailURL;
inline const QString kCountry = QStringLiteral("country");
inline const QString kTotalHoles = QStringLiteral("nTotal_Holes");
inline const QString kLatitude = QStringLiteral("latitude");
inline const QString kLongitude = QStringLiteral("longitude");
inline const QString kDistance = QStringLiteral("distance");
inline const QString kChildIds = QStringLiteral("childIds");
inline const QString kIsIncompleteDownload = QStringLiteral("isIncompleteDownload");
using ZRRecordKeys::kIsDeleted;

// Course.
using ZRRecordKeys::kLongName;
using ZRRecordKeys::kName;
inline const QString kGolfClubsId = QStringLiteral("golf_clubs_id");
inline const QString kGpsActive = QStringLiteral("gps_active");
inline const QString kScorecardActive = QStringLiteral("scorecard_active");
using ZRRecordKeys::kClubId;
using ZRRecordKeys::kMeasuredIn;
inline const QString kIndex = QStringLiteral("Index");

// Tee and hole.
using ZRRecordKeys::kColour;
using ZRRecordKeys::kCourseRating;
using ZRRecordKeys::kHcp;
using ZRRecordKeys::kMeter;
using ZRRecordKeys::kNumber;
using ZRRecordKeys::kPar;
using ZRRecordKeys::kProperty;
using ZRRecordKeys::kSlopeRating;

// Lists and settings.
using ZRRecordKeys::kSortOrder;
inline const QString kLastServerSync = QStringLiteral("lastServerSync");

// Files.
using ZRRecordKeys::kDataFolder;
inline const QString kFavoredPlaces = QStringLiteral("favoredPlaces");
inline const QString kFavoredClubs = QStringLiteral("favoredClubs");

// Posted on the main thread when a refresh of the favourites has ended.
inline const QString kServerSyncDoneNotification = QStringLiteral("ServerSyncDoneNotification");

} // namespace DirectoryKeys
