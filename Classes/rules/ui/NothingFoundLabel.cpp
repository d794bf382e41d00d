#include "NothingFoundLabel.h"

#include "Localization.h"
#include "ResizeWatcher.h"
#include "TableView.h"

namespace {

constexpr int kHeight = 60;

} // namespace

NothingFoundLabel::NothingFoundLabel(TableView *table, bool darkTable)
    : QLabel(table->viewport())
{
    setObjectName(QStringLiteral("nothingFound"));
    setText(Localization::text(QStringLiteral("RulesSearchNothingFound")));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setMargin(12);
    QFont bigger = font();
    bigger.setPixelSize(18);
    setFont(bigger);
    // Its own style sheet: the table's would otherwise give it the rows'
    // dark text, unreadable on the rule book's navy.
    setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                      .arg(darkTable ? QStringLiteral("white") : QStringLiteral("#3c3c3c")));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ResizeWatcher::watch(
        table->viewport(), this, [this](const QRect &rect) { setGeometry(0, 0, rect.width(), kHeight); });
    setGeometry(0, 0, table->viewport()->width(), kHeight);
    hide();
}

void NothingFoundLabel::showFor(bool searchedWithoutHits)
{
    setVisible(searchedWithoutHits);
    if (searchedWithoutHits)
        raise();
}
