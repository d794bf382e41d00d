#pragma once

#include "SCHoleScore.h"
#include "ZRDataItem.h"

#include <QList>
#include <QString>

#include <array>

class SCRoundDC;

// One hole of a player's tee, its length already in the user's unit.
struct TeeHoleInfo
{
    qint64 number = 0;
    qint64 length = 0;
    qint64 par = 0;
    qint64 hcp = 0;
};

// Statistics columns in their fixed order.
enum class Statistic { Fairway = 0, Green = 1, Penalty = 2, Putts = 3 };
constexpr int kStatisticCount = 4;

// What the documents need of one player, read from the round once.
struct ScorecardPlayer
{
    QString name;
    double handicapIndex = 0;
    double playingHcp = 0; // of the first hole in play
    qint64 index = 0; // "$index$": the player's row in the points table
    qint64 teeIndex = 0;
    QString teeName; // the tee's localised "property"
    bool mensTee = false;
    QString teeColourName; // as stored ("Yellow")
    QString teeColourTitle; // localised ("Yellow", "Gelb")
    double courseRating = 0;
    double slopeRating = 0;
    std::array<bool, kStatisticCount> statistics {}; // columns shown
    // Per hole in play, in play order.
    QList<TeeHoleInfo> teeHoles;
    QList<SCHoleScore> scores;
    QStringList strokesTexts; // slash marks of the strokes received

    int statisticsCount() const;
};

// The round as the scorecard documents see it: plain values, so that the
// sheet, the CSV and the HTML are computed from one snapshot and tests and
// benchmarks can build one without files. Any thread (a value).
struct ScorecardModel
{
    QString clubName;
    QString courseName;
    QString clubLogoUrl; // as stored; the HTML uses it only when https
    QString dateText; // the round's date, else today
    QString todayText;
    // 18 or 9: every other count is laid out as 9 holes.
    int numberOfHoles = 9;
    qint64 startingHoleNumber = 1;
    qint64 endingHoleNumber = 9;
    QList<qint64> holeNumbers; // the holes in play, at most 9 or 18
    // "Meter" (also when unset), "Yard", or anything else (no length header).
    QString unitSetting;
    QList<ScorecardPlayer> players;

    bool isEighteen() const { return numberOfHoles == 18; }

    // Reads the active round; the round is not changed.
    static ScorecardModel fromRound(const SCRoundDC &round);
    // The club logo's address as the club record holds it (its own
    // "thumbnail", else that of its first child).
    static QString clubLogoUrlOf(const ZRDataItem::Ptr &club);

    // Hole length in the user's unit: a yard course shown in metres
    // (x 0.9144) or a metre course in yards (x 1.0936133), truncated.
    static qint64 convertedLength(qint64 length, const QString &measuredIn, const QString &unitSetting);
};
