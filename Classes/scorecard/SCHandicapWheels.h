#pragma once

#include <QString>
#include <QStringList>

// The rows of the handicap wheels and the values they stand for. Stateless:
// any thread.
namespace SCHandicapWheels {

// Whole-number wheel of the handicap index: "+4".."+1", then "0".."54".
const QStringList &indexNumbers();
// Tenth wheel: ".0" to ".9".
const QStringList &indexDecimals();
// Rows of the two wheels; rows outside the wheels count as the first row.
int clampedIndexRow(qint64 row);
int clampedDecimalRow(qint64 row);
// The handicap index of two rows: both texts read as single-precision
// numbers and combined in double precision (rows 12 and .1 give
// 12.100000001490116); the four plus rows give negative values.
double handicapIndex(int wholeRow, int tenthRow);

// The own playing-handicap wheel: "+9".."+1", then "0".."70".
const QStringList &playingNumbers();
// The value of a row: the plus rows are negative.
qint64 playingValue(int row);
// The first row showing a computed playing handicap, or -1 when none does.
int playingRowFor(double playingHandicap);

} // namespace SCHandicapWheels
