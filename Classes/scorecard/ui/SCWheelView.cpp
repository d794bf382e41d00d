#include "SCWheelView.h"

#include "Fonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QStyledItemDelegate>

namespace {

// The chosen row looks the same with the keys on the wheel or elsewhere (the
// style would darken it a shade, a mark too faint to see): the focus mark
// alone shows where the keys are.
class WheelRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->state &= ~QStyle::State_HasFocus;
    }
};

} // namespace

SCWheelView::SCWheelView(const QStringList &rows, QWidget *parent)
    : QListWidget(parent)
{
    setItemDelegate(new WheelRowDelegate(this));
    setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 23));
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The app's focus mark shows where the keys go (Tab reaches the wheel,
    // the arrow keys turn it): white on a dark outline, which stands out
    // from the light face and from the screen around it alike.
    setStyleSheet(QStringLiteral("QListWidget { background: rgba(255,255,255,230); color: black;"
                                 " border: 3px solid transparent; }"));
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
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        m_focusMark.keysUsed();
        viewport()->update();
    }
    m_userTurning = true;
    QListWidget::keyPressEvent(event);
    m_userTurning = false;
}

void SCWheelView::mousePressEvent(QMouseEvent *event)
{
    m_focusMark.pointerPressed();
    viewport()->update();
    QListWidget::mousePressEvent(event);
}

void SCWheelView::focusInEvent(QFocusEvent *event)
{
    m_focusMark.focusIn(event);
    viewport()->update();
    QListWidget::focusInEvent(event);
}

void SCWheelView::focusOutEvent(QFocusEvent *event)
{
    m_focusMark.focusOut(event);
    viewport()->update();
    QListWidget::focusOutEvent(event);
}

void SCWheelView::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    if (m_focusMark.isShown(this)) {
        QPainter painter(viewport());
        FocusMark::paint(painter, viewport()->rect());
    }
}
