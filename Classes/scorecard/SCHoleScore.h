#pragma once

#include <QtGlobal>

// One player on one hole. The field order is the order of the fifteen values
// of a record in the round file's points text, so keep it. A plain value:
// copy it between threads.
struct SCHoleScore
{
    double par = 0;
    double hcp = 0; // stroke index of the hole on the player's tee
    double exactHcp = 0; // handicap index
    double playingHcp = 0; // same on every hole of the round
    double vorgabewert = 0; // handicap strokes received on this hole
    double max = 0; // highest gross that still scores a point
    double bruttoschlag = 0; // gross: -1 not entered, 0 struck out
    double point = 0;
    double overPar = 0;
    double stableford = 0; // running points
    double overParSum = 0; // running over par; -9999 once a hole is struck out
    qint64 fairway = 0; // statistics: -1 not entered
    qint64 grun = 0;
    qint64 strafe = 0;
    qint64 putts = 0;

    // What every cell holds after a reset: nothing entered.
    static SCHoleScore resetRecord();
    // Answered for a cell outside the used part of the table; its par of
    // 9999 tells callers not to score it.
    static SCHoleScore outOfRangeRecord();

    bool isOutOfRange() const { return par == 9999; }

    bool operator==(const SCHoleScore &) const = default;
};
