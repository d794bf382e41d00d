#pragma once

#include "ZRRecordKeys.h"

#include <QString>

// The record keys of the scorecard's player, archive and list records,
// declared once for every reader and writer.
namespace SCRecordKeys {

// Player records (the round's players and the favourites).
using ZRRecordKeys::kName;
inline const QString kDeductionIndex = QStringLiteral("$deductionIndex$");
inline const QString kHandicap = QStringLiteral("$handicap$");
inline const QString kHandicapIndex1 = QStringLiteral("$handicapIndex1$");
inline const QString kHandicapIndex2 = QStringLiteral("$handicapIndex2$");
inline const QString kPlayingHcpCalculated = QStringLiteral("$playingHCP_Calculated$");
// 999 (kUseComputedPlayingHcp) means the computed playing handicap applies.
inline const QString kPlayingHcpUserPref = QStringLiteral("$playingHCP_UserPref$");
constexpr qint64 kUseComputedPlayingHcp = 999;
inline const QString kAddressBookId = QStringLiteral("adressbook-id");
inline const QString kIndex = QStringLiteral("$index$");

// Course records.
using ZRRecordKeys::kClubId;

// Archive list records (and the round's own archive id).
inline const QString kTitle = QStringLiteral("title");
inline const QString kSubtitle = QStringLiteral("subtitle");
inline const QString kInfo = QStringLiteral("info");
inline const QString kScorecardImageId = QStringLiteral("$scorecardImageId$");
inline const QString kAddedDate = QStringLiteral("$addedDate$");
inline const QString kObjectId = QStringLiteral("ObjectId");
inline const QString kUpdateDate = QStringLiteral("UpdateDate");

// The round record.
inline const QString kScorecardDate = QStringLiteral("$scorecardDate$");

// The root of a list file.
using ZRRecordKeys::kIsDeleted;
using ZRRecordKeys::kSortOrder;

} // namespace SCRecordKeys
