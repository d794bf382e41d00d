#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>

// The shrink-to-fit rule of the kit's label, apart from any widget, so that
// texts painted into pictures (the signed card's captions) fit their boxes
// the same way: the size drops one step at a time until the text, wrapped at
// word boundaries, is no taller than the box, then until every word alone is
// no wider than it. A font set in pixels steps in pixels, otherwise in
// points. Any thread.
namespace KPXFontFit {

// The size at which `text` fits `box` in `font`'s face; never below
// `lowerBound` (compared with the size as a plain number).
qreal fontSize(const QString &text, const QFont &font, const QSizeF &box, qreal lowerBound = 0);

// `font`'s face at `size`, in the font's own unit.
QFont faceAt(const QFont &font, qreal size);

} // namespace KPXFontFit
