/*
 * Builds the texts of the handicap wheels once, as function statics, and derives values by parsing
 * those texts back. That keeps each row and its value in step. Rows that would fall outside a
 * wheel are clamped to row 0 or reported as -1.
 */
#include "SCHandicapWheels.h"

namespace SCHandicapWheels {

namespace {

constexpr int kPlusRows = 4;
constexpr int kPlayingPlusRows = 9;

QStringList build(int plusRows, int highest)
{
    QStringList texts;
    // build(4, 54) gives "+4" to "+1" and then "0" to "54", 59 rows in all. The first unsigned row
    // is at index plusRows.
    for (int n = plusRows; n >= 1; --n)
        texts << QStringLiteral("+%1").arg(n);
    for (int n = 0; n <= highest; ++n)
        texts << QString::number(n);
    return texts;
}

} // namespace

const QStringList &indexNumbers()
{
    static const QStringList texts = build(kPlusRows, 54);
    return texts;
}

const QStringList &indexDecimals()
{
    static const QStringList texts = [] {
        QStringList list;
        for (int n = 0; n <= 9; ++n)
            list << QStringLiteral(".%1").arg(n);
        return list;
    }();
    return texts;
}

int clampedIndexRow(qint64 row)
{
    // Out-of-range rows become 0, which is the "+4" row.
    return row >= 0 && row < indexNumbers().size() ? int(row) : 0;
}

int clampedDecimalRow(qint64 row)
{
    return row >= 0 && row < indexDecimals().size() ? int(row) : 0;
}

double handicapIndex(int wholeRow, int tenthRow)
{
    const int r = clampedIndexRow(wholeRow);
    const int t = clampedDecimalRow(tenthRow);
    const double whole = double(indexNumbers().at(r).toFloat());
    const double tenth = double(indexDecimals().at(t).toFloat());
    // Rows below kPlusRows are negated. Row 2 ("+2") with ".3" gives about -2.3, and row 4 ("0")
    // is the first value that is not negative.
    return r >= kPlusRows ? whole + tenth : -(whole + tenth);
}

const QStringList &playingNumbers()
{
    // build(9, 70) gives 80 rows, and row 9 is "0".
    static const QStringList texts = build(kPlayingPlusRows, 70);
    return texts;
}

qint64 playingValue(int row)
{
    if (row < 0 || row >= playingNumbers().size())
        return 0;
    // The "+" is stripped from rows 0 to 8. Row 3 ("+6") gives -6 and row 12 ("3") gives 3.
    // Negating row 9's 0 leaves 0.
    const qint64 magnitude = playingNumbers().at(row).mid(row < kPlayingPlusRows ? 1 : 0).toLongLong();
    return row <= kPlayingPlusRows ? -magnitude : magnitude;
}

int playingRowFor(double playingHandicap)
{
    // The cast truncates toward zero, so -2.7 finds "+2" and 5.9 finds "5". Values above 70 or
    // below -9 find no row and give -1.
    const qint64 value = qint64(playingHandicap);
    const QString text = value < 0 ? QStringLiteral("+%1").arg(-value) : QString::number(value);
    return int(playingNumbers().indexOf(text));
}

} // namespace SCHandicapWheels
