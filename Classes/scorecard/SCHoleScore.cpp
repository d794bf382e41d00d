/*
 * Builds the two fixed cells of the score table: an empty one with gross and the four statistics
 * at -1, and an out-of-range one whose values are 9999 except fairway and grun, left at -1.
 */
#include "SCHoleScore.h"

SCHoleScore SCHoleScore::resetRecord()
{
    SCHoleScore record;
    record.bruttoschlag = -1;
    record.fairway = -1;
    record.grun = -1;
    record.strafe = -1;
    record.putts = -1;
    return record;
}

SCHoleScore SCHoleScore::outOfRangeRecord()
{
    SCHoleScore record;
    record.par = record.hcp = record.exactHcp = record.playingHcp = 9999;
    record.vorgabewert = record.max = record.bruttoschlag = record.point = 9999;
    record.overPar = record.stableford = record.overParSum = 9999;
    record.fairway = -1;
    record.grun = -1;
    record.strafe = 9999;
    record.putts = 9999;
    return record;
}
