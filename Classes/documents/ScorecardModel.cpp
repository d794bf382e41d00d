/*
 * Builds a plain-value snapshot of the active round for the scorecard documents. It reads the club
 * and course names, the logo address, the dates and the hole list, then, per player, the tee, the
 * ratings, the statistics flags, the per-hole length, par and hcp, the score and the stroke marks.
 * Hole lengths are converted to the user's unit on the way.
 */
#include "ScorecardModel.h"

#include "AppState.h"
#include "DocumentTexts.h"
#include "NumberText.h"
#include "ProgramEntry.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "SCScoring.h"
#include "ZRDateUtility.h"
#include "ZRRecordKeys.h"
#include "ZRSettings.h"

#include <cmath>

// Counts the shown columns, 0 to 4; the sheet widens a player's block by 50 points per column.
int ScorecardPlayer::statisticsCount() const
{
    int n = 0;
    for (bool shown : statistics)
        n += shown ? 1 : 0;
    return n;
}

// An empty or "meter" course counts as metres, any other text as yards. Any setting but kYard
// counts as metres. For example, 100 m shown in yards gives 109.36, so 109; 100 yd shown in metres
// gives 91.44, so 91.
qint64 ScorecardModel::convertedLength(qint64 length, const QString &measuredIn, const QString &unitSetting)
{
    const bool courseInMetres = measuredIn.isEmpty() || measuredIn == QLatin1String("meter");
    const bool userInYards = unitSetting == ProgramEntry::kYard;
    if (userInYards && courseInMetres)
        return qint64(std::trunc(double(length) * 1.0936133));
    if (!userInYards && !courseInMetres)
        return qint64(std::trunc(double(length) * 0.9144));
    return length;
}

namespace {

// A null club gives an empty name. An empty official name falls back to that of the club's first
// child.
QString clubNameOf(const ZRDataItem::Ptr &club)
{
    if (!club)
        return {};
    QString name = club->stringProperty(ZRRecordKeys::kFullOfficialName);
    if (name.isEmpty() && club->numberOfChilds() > 0)
        name = club->childrenAtIndex(0)->stringProperty(ZRRecordKeys::kFullOfficialName);
    return name;
}

} // namespace

// The thumbnail may be byte data or text. For data, the address comes from the separate URL key;
// for text, the text is the address. A missing or empty thumbnail falls to the first child's.
QString ScorecardModel::clubLogoUrlOf(const ZRDataItem::Ptr &club)
{
    if (!club)
        return {};
    const QVariant thumbnail = club->objectProperty(ZRRecordKeys::kThumbnail);
    const bool isData = thumbnail.typeId() == QMetaType::QByteArray;
    const bool empty = !thumbnail.isValid()
        || (isData ? thumbnail.toByteArray().isEmpty() : thumbnail.toString().isEmpty());
    if (!empty)
        return isData ? club->stringProperty(ZRRecordKeys::kThumbnailURL) : thumbnail.toString();
    if (club->numberOfChilds() > 0)
        return club->childrenAtIndex(0)->stringProperty(ZRRecordKeys::kThumbnail);
    return {};
}

namespace {

// The holes in play, at most 18 for an 18-hole round and 9 otherwise.
QList<qint64> holesInPlay(qint64 start, qint64 end, int count)
{
    // Start is raised to 1, end is capped at 18, and the list stops at count. Start 10, end 18,
    // count 9 gives 10 to 18; start 1, end 18, count 9 gives 1 to 9.
    QList<qint64> holes;
    for (qint64 h = std::max<qint64>(start, 1); h <= std::min<qint64>(end, 18) && holes.size() < count; ++h)
        holes.append(h);
    return holes;
}

} // namespace

ScorecardModel ScorecardModel::fromRound(const SCRoundDC &round)
{
    ScorecardModel m;
    m.clubName = clubNameOf(round.club());
    const ZRDataItem::Ptr course = round.course();
    m.courseName = course ? course->stringProperty(ZRRecordKeys::kLongName) : QString();
    const QString measuredIn = course ? course->stringProperty(ZRRecordKeys::kMeasuredIn) : QString();
    m.clubLogoUrl = clubLogoUrlOf(round.club());
    m.todayText = ZRDateUtility::todayAsFormattedString();
    const QDateTime roundDate
        = round.scorecard() ? round.scorecard()->dateProperty(SCRecordKeys::kScorecardDate) : QDateTime();
    // A scorecard with no valid date shows today.
    m.dateText = roundDate.isValid() ? ZRDateUtility::dateAsFormattedString(roundDate) : m.todayText;
    // Any count other than 18 is laid out as 9 holes.
    m.numberOfHoles = round.numberOfHoles() == 18 ? 18 : 9;
    m.startingHoleNumber = round.startingHoleNumber();
    m.endingHoleNumber = round.endingHoleNumber();
    m.holeNumbers = holesInPlay(m.startingHoleNumber, m.endingHoleNumber, m.numberOfHoles);
    m.unitSetting = ZRSettings::sharedInstanceOf()->stringProperty(ProgramEntry::kUnitSetting);

    // Names and colours are parallel lists indexed by the player's teeIndex; an index outside
    // either gives empty text below.
    const QStringList teeNames = round.availableDeductions();
    const QStringList teeColours = round.availableDeductionColors();
    const ZRDataItem::List records = round.players();
    for (qsizetype position = 0; position < qsizetype(records.size()); ++position) {
        const ZRDataItem::Ptr &record = records[size_t(position)];
        ScorecardPlayer p;
        p.name = record->stringProperty(SCRecordKeys::kName);
        p.handicapIndex = record->doubleProperty(SCRecordKeys::kHandicap);
        // A player never numbered by the round screen has its list position
        // as its row; reading row 0 would show another player's scores.
        p.index = record->hasProperty(SCRecordKeys::kIndex) ? record->integerProperty(SCRecordKeys::kIndex)
                                                            : position;
        p.teeIndex = record->integerProperty(SCRecordKeys::kDeductionIndex);
        const ZRDataItem::Ptr tee = round.deductionAtIndex(p.teeIndex);
        // A missing tee is only logged. The player is still added, and its holes keep zero length,
        // par and hcp.
        if (!tee)
            SCScoring::logFailure(
                QStringLiteral("Tee %1 of %2 is not on the course").arg(p.teeIndex).arg(p.name));
        p.teeName = p.teeIndex >= 0 && p.teeIndex < teeNames.size() ? teeNames.at(p.teeIndex) : QString();
        p.teeColourName
            = p.teeIndex >= 0 && p.teeIndex < teeColours.size() ? teeColours.at(p.teeIndex) : QString();
        p.teeColourTitle = AppState::getColorTitleForIndex(int(p.teeIndex));
        p.mensTee = tee && AppState::checkPropertyForHERREN(tee->stringProperty(ZRRecordKeys::kProperty));
        p.courseRating = round.getCourseRating(p.index);
        p.slopeRating = round.getSlopeRating(p.index);
        // The list holds 1-based column numbers, so "2,4" sets statistics[1] and statistics[3],
        // Green and Putts.
        const QStringList stats = round.getAnalyticsColumnsList(p.index).split(u',', Qt::SkipEmptyParts);
        for (int s = 0; s < kStatisticCount; ++s)
            p.statistics[s] = stats.contains(QString::number(s + 1));
        if (!m.holeNumbers.isEmpty())
            p.playingHcp = round.pointsForPlayerAtIndex(p.index, m.holeNumbers.first() - 1).playingHcp;
        for (qint64 h : m.holeNumbers) {
            // Tee children are ordered by hole, so hole h is child h - 1; a missing child leaves
            // zeros.
            const ZRDataItem::Ptr hole = tee ? tee->childrenAtIndex(int(h - 1)) : ZRDataItem::Ptr();
            TeeHoleInfo info;
            info.number = h;
            if (hole) {
                info.length
                    = convertedLength(NumberText::integerValue(hole->stringProperty(ZRRecordKeys::kMeter)),
                        measuredIn, m.unitSetting);
                info.par = NumberText::integerValue(hole->stringProperty(ZRRecordKeys::kPar));
                info.hcp = NumberText::integerValue(hole->stringProperty(ZRRecordKeys::kHcp));
            }
            p.teeHoles.append(info);
            // Scores, tee holes and stroke texts are appended together, so all three lists stay
            // aligned with holeNumbers.
            const SCHoleScore score = round.pointsForPlayerAtIndex(p.index, h - 1);
            p.scores.append(score);
            p.strokesTexts.append(SCRoundDC::textForVorgabwert(float(score.vorgabewert)));
        }
        m.players.append(p);
    }
    return m;
}
