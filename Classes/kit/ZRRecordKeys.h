#pragma once

#include <QString>

// Record keys read and written by more than one subsystem: the directory's
// club, course, tee and hole records (the scorecard and the documents read
// them too), the roots of the list files, and the folder of the record files.
// Subsystem-only keys stay with their owner.
namespace ZRRecordKeys {

// Club and course.
inline const QString kId = QStringLiteral("id");

// Club.
inline const QString kName = QStringLiteral("name");
inline const QString kFullOfficialName = QStringLiteral("full_official_name");
inline const QString kThumbnail = QStringLiteral("thumbnail");
inline const QString kThumbnailURL = QStringLiteral("thumbnailURL");

// Course.
inline const QString kLongName = QStringLiteral("long_name");
inline const QString kMeasuredIn = QStringLiteral("measured_in");
inline const QString kClubId = QStringLiteral("$clubid$");

// Tee and hole.
inline const QString kProperty = QStringLiteral("property");
inline const QString kColour = QStringLiteral("colour");
inline const QString kCourseRating = QStringLiteral("course_rating");
inline const QString kSlopeRating = QStringLiteral("slope_rating");
inline const QString kNumber = QStringLiteral("number");
inline const QString kPar = QStringLiteral("par");
inline const QString kHcp = QStringLiteral("hcp");
inline const QString kMeter = QStringLiteral("meter");

// The root of a list file, and the records marked deleted in it.
inline const QString kSortOrder = QStringLiteral("sortOrder");
inline const QString kIsDeleted = QStringLiteral("isDeleted");

// The folder of the record files in Documents.
inline const QString kDataFolder = QStringLiteral("data");

} // namespace ZRRecordKeys
