#pragma once

#include <QString>

// The keys of the directory's records: the web service's club, course, tee,
// hole and hole-position properties, the properties the app adds, and the
// names of the directory's record files (folder "data").
namespace DirectoryKeys {

// Club.
inline const QString kId = QStringLiteral("id");
inline const QString kFullOfficialName = QStringLiteral("full_official_name");
inline const QString kThumbnail = QStringLiteral("thumbnail");
inline const QString kThumbnailURL = QStringLiteral("thumbnailURL");
inline const QString kCountry = QStringLiteral("country");
inline const QString kTotalHoles = QStringLiteral("nTotal_Holes");
inline const QString kLatitude = QStringLiteral("latitude");
inline const QString kLongitude = QStringLiteral("longitude");
inline const QString kDistance = QStringLiteral("distance");
inline const QString kChildIds = QStringLiteral("childIds");
inline const QString kIsIncompleteDownload = QStringLiteral("isIncompleteDownload");
inline const QString kIsDeleted = QStringLiteral("isDeleted");

// Course.
inline const QString kName = QStringLiteral("name");
inline const QString kLongName = QStringLiteral("long_name");
inline const QString kGolfClubsId = QStringLiteral("golf_clubs_id");
inline const QString kGpsActive = QStringLiteral("gps_active");
inline const QString kScorecardActive = QStringLiteral("scorecard_active");
inline const QString kMeasuredIn = QStringLiteral("measured_in");
inline const QString kClubId = QStringLiteral("$clubid$");
inline const QString kIndex = QStringLiteral("Index");

// Tee and hole.
inline const QString kProperty = QStringLiteral("property");
inline const QString kColour = QStringLiteral("colour");
inline const QString kCourseRating = QStringLiteral("course_rating");
inline const QString kSlopeRating = QStringLiteral("slope_rating");
inline const QString kNumber = QStringLiteral("number");
inline const QString kPar = QStringLiteral("par");
inline const QString kHcp = QStringLiteral("hcp");
inline const QString kMeter = QStringLiteral("meter");

// Lists and settings.
inline const QString kSortOrder = QStringLiteral("sortOrder");
inline const QString kLastServerSync = QStringLiteral("lastServerSync");

// Files.
inline const QString kDataFolder = QStringLiteral("data");
inline const QString kFavoredPlaces = QStringLiteral("favoredPlaces");
inline const QString kFavoredClubs = QStringLiteral("favoredClubs");

// Posted on the main thread when a refresh of the favourites has ended.
inline const QString kServerSyncDoneNotification = QStringLiteral("ServerSyncDoneNotification");

} // namespace DirectoryKeys
