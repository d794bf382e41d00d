/*
 * Turns a course's tee records into button rows for the tee screen. Each tee keeps its index in
 * the given list, is sorted into the women's or men's group by its property, gets a background
 * from its colour name and gets a title. Rows are then stacked with a fixed pitch, women first,
 * with a gap before the men.
 */
#include "SCTeeChoice.h"

#include "AppState.h"
#include "ZRRecordKeys.h"

#include <QHash>

namespace SCTeeChoice {

namespace {

constexpr int kRowPitch = 46;
constexpr int kGap = 5;

// Button backgrounds by the exact colour name.
const QHash<QString, QString> &backgrounds()
{
    static const QHash<QString, QString> table = {
        { QStringLiteral("Yellow"), QStringLiteral("FFEA59") },
        { QStringLiteral("Black"), QStringLiteral("8D8C8C") },
        { QStringLiteral("White"), QStringLiteral("FFFFFF") },
        { QStringLiteral("Blue"), QStringLiteral("75A5E7") },
        { QStringLiteral("Red"), QStringLiteral("DF5E5E") },
        { QStringLiteral("Orange"), QStringLiteral("EC7E26") },
        { QStringLiteral("Gold"), QStringLiteral("F0D186") },
        { QStringLiteral("Green"), QStringLiteral("66FF99") },
        { QStringLiteral("Rose"), QStringLiteral("FF99FF") },
        { QStringLiteral("Silver"), QStringLiteral("DADAE2") },
    };
    return table;
}

} // namespace

QString backgroundFor(const QString &colour)
{
    // Unknown or differently cased names fall back to white.
    return backgrounds().value(colour, QStringLiteral("FFFFFF"));
}

QString lengthFigure(const ZRDataItem::Ptr &tee)
{
    // A null tee, and any hole whose "meter" is not a number (toInt gives 0), add nothing.
    qint64 sum = 0;
    if (tee) {
        for (const ZRDataItem::Ptr &hole : tee->children())
            sum += hole->stringProperty(QStringLiteral("meter")).toInt();
    }
    // Integer division: holes summing to 5850 give "58".
    return QString::number(sum / 100);
}

QList<Row> rows(const ZRDataItem::List &tees)
{
    QList<Row> women;
    QList<Row> men;
    for (int i = 0; i < int(tees.size()); ++i) {
        const ZRDataItem::Ptr &tee = tees.at(i);
        Row row;
        row.teeIndex = i;
        row.men = AppState::checkPropertyForHERREN(tee->stringProperty(ZRRecordKeys::kProperty));
        const QString colour = tee->stringProperty(QStringLiteral("colour"));
        row.background = backgroundFor(colour);
        row.colourTitle = AppState::getColorTitleForIndex(i);
        // The length is only worked out when the colour has no title, because the title is shown
        // instead.
        if (row.colourTitle.isEmpty())
            row.lengthFigure = lengthFigure(tee);
        (row.men ? men : women).append(row);
    }
    for (int i = 0; i < women.size(); ++i)
        women[i].y = kRowPitch * i;
    // Two women's rows sit at y 0 and 46, so the men start at 46*2+5 = 97; with no women they
    // start at 5.
    const int menTop = women.isEmpty() ? kGap : kRowPitch * int(women.size()) + kGap;
    for (int i = 0; i < men.size(); ++i)
        men[i].y = menTop + kRowPitch * i;
    return women + men;
}

} // namespace SCTeeChoice
