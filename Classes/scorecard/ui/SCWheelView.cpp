#include "SCWheelView.h"

#include "Fonts.h"

#include <QSignalBlocker>

SCWheelView::SCWheelView(const QStringList &rows, QWidget *parent)
    : QListWidget(parent)
{
    setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 23));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // A white frame shows where the keys go (Tab reaches the wheel, the
    // arrow keys turn it).
    setStyleSheet(QStringLiteral("QListWidget { background: rgba(255,255,255,230); color: black;"
                                 " border: 3px solid transparent; }"
                                 " QListWidget:focus { border-color: white; }"));
    for (const QString &text : rows) {
        auto *item = new QListWidgetItem(text, this);
        item->setTextAlignment(Qt::AlignCenter);
        item->setSizeHint(QSize(0, 40));
    }
    // Only the user's turns count: a click, or the arrow keys (the list
    // itself moves its current row when it takes the focus).
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && m_userTurning)
            Q_EMIT rowSelected(row);
    });
    connect(this, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { Q_EMIT rowSelected(row(item)); });
}

void SCWheelView::selectRow(int row)
{
    if (row < 0 || row >= count())
        return;
    const QSignalBlocker blocker(this);
    setCurrentRow(row);
    scrollToItem(item(row), QAbstractItemView::PositionAtCenter);
}

void SCWheelView::pick(int row)
{
    if (row < 0 || row >= count())
        return;
    selectRow(row);
    Q_EMIT rowSelected(row);
}

void SCWheelView::keyPressEvent(QKeyEvent *event)
{
    m_userTurning = true;
    QListWidget::keyPressEvent(event);
    m_userTurning = false;
}
