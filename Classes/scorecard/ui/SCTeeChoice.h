#pragma once

#include "ZRDataItem.h"

#include <QList>
#include <QString>

// How the tee screen lists the active round's tees: women's tees first, then men's,
// each button coloured by the tee's colour name (compared exactly) and
// titled with the tee's kind and colour, or with its length figure when the
// colour has no name. Main thread (colour titles come from the
// active round).
namespace SCTeeChoice {

struct Row
{
    int teeIndex = 0; // position in the course's tee list
    bool men = false;
    int y = 0; // top of the button in the scroll area
    QString background; // hexadecimal RGB
    QString colourTitle; // localised; empty when the colour has none
    QString lengthFigure; // sum of the holes' "meter" / 100, whole
};

// Rows in screen order (women's, then men's after a gap of 5).
QList<Row> rows(const ZRDataItem::List &tees);
QString backgroundFor(const QString &colour);
QString lengthFigure(const ZRDataItem::Ptr &tee);

} // namespace SCTeeChoice
