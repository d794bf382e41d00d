/*
 * Lays a centred, wrapping label over a table's viewport, 60 high and kept as wide as the viewport
 * by a resize watcher. It lets mouse events through to the rows below and stays hidden until
 * showFor reports a search without hits.
 */
#include "NothingFoundLabel.h"

#include "Localization.h"
#include "ResizeWatcher.h"
#include "TableView.h"

namespace {

constexpr int kHeight = 60;

} // namespace

NothingFoundLabel::NothingFoundLabel(TableView *table, bool darkTable)
    : Label(table->viewport())
{
    setObjectName(QStringLiteral("nothingFound"));
    setText(Localization::text(QStringLiteral("RulesSearchNothingFound")));
    setAlignment(Qt::AlignCenter);
    setNumberOfLines(0);
    setMargin(12);
    QFont bigger = font();
    bigger.setPixelSize(18);
    setFont(bigger);
    setTextColor(darkTable ? QColor(Qt::white) : QColor(60, 60, 60));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ResizeWatcher::watch(
        table->viewport(), this, [this](const QRect &rect) { setGeometry(0, 0, rect.width(), kHeight); });
    setGeometry(0, 0, table->viewport()->width(), kHeight);
    hide();
}

void NothingFoundLabel::showFor(bool searchedWithoutHits)
{
    setVisible(searchedWithoutHits);
    // Raised above the viewport's other children, which may have been created after it.
    if (searchedWithoutHits)
        raise();
}
