/*
 * Keeps a scrolling list of rows in step with its data source: reloadData reads the row count and
 * custom heights, updateScrollRange sizes the scroll bar from contentHeight, and layoutCells maps
 * the scroll offset to the rows on screen, asking makeCell for missing cells and recycling the
 * rest into pools kept per identifier. Row geometry comes from the sorted custom rows, each
 * carrying the running height difference through it, so rowTop and rowAtOffset use binary search
 * instead of summing heights. Cells are adopted once, after which the table filters their mouse
 * events for swipes, context menus and, while editing, dragging rows to a new place. Selection,
 * the current row, the revealed Delete button and the focus mark are held as row numbers and
 * copied onto cells whenever cells are made or that state changes.
 */
#include "TableView.h"

#include "TableViewCell.h"

#include "Localization.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {
// How far the pointer must travel sideways, and how much more sideways than
// up or down, before a press on a row counts as a swipe.
constexpr int kSwipeDistance = 30;
} // namespace

TableView::TableView(QWidget *parent)
    : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(20);
}

TableView::~TableView() = default;

void TableView::setDataSource(TableViewDataSource *dataSource)
{
    m_dataSource = dataSource;
}

void TableView::setRowHeight(int height)
{
    // Heights under 1 become 1, which also keeps rowAtOffset from dividing by zero; a full reload
    // follows because every row position changes.
    m_rowHeight = std::max(1, height);
    reloadData();
}

int TableView::rowTop(int row) const
{
    // The custom rows above the row add what they differ by.
    const auto below = std::lower_bound(m_customRows.begin(), m_customRows.end(), row,
        [](const CustomRow &custom, int value) { return custom.row < value; });
    // Example with row height 44, a custom row 2 of height 30 and a custom row 5 of height 80: the
    // running extras are -14 and +22, so rowTop(5) is 5*44 - 14 = 206 and rowTop(6) is 264 + 22 =
    // 286.
    return row * m_rowHeight + (below == m_customRows.begin() ? 0 : std::prev(below)->extraThrough);
}

int TableView::heightOfRow(int row) const
{
    const auto found = std::lower_bound(m_customRows.begin(), m_customRows.end(), row,
        [](const CustomRow &custom, int value) { return custom.row < value; });
    // A row that is not among the custom rows has the table's row height.
    return found != m_customRows.end() && found->row == row ? found->height : m_rowHeight;
}

int TableView::rowAtOffset(int y) const
{
    // With no rows it returns 0, so callers such as layoutCells must check the row count
    // themselves.
    if (m_rowCount <= 0)
        return 0;
    const auto topOf = [this](const CustomRow &custom) {
        // A custom row's top is its start at the plain height plus the extras through it, less its
        // own extra; for row 5 in the rowTop example, 220 + 22 - 36 = 206.
        return custom.row * m_rowHeight + custom.extraThrough - (custom.height - m_rowHeight);
    };
    // The last custom row that starts at or above y.
    const auto after = std::upper_bound(m_customRows.begin(), m_customRows.end(), y,
        [&topOf](int value, const CustomRow &custom) { return value < topOf(custom); });
    int row = 0;
    if (after == m_customRows.begin()) {
        // No custom row starts at or above y, so every row above it has the plain height; negative
        // offsets count as row 0.
        row = std::max(0, y) / m_rowHeight;
    } else {
        const CustomRow &custom = *std::prev(after);
        const int end = topOf(custom) + custom.height;
        // Inside the custom row it is the answer; past it, plain rows follow: with custom row 5
        // ending at 286, y = 300 gives 6 + 14/44, row 6.
        row = y < end ? custom.row : custom.row + 1 + (y - end) / m_rowHeight;
    }
    // Clamping means an offset below the content gives the last row, not one past it.
    return std::clamp(row, 0, m_rowCount - 1);
}

int TableView::contentHeight() const
{
    return m_rowCount > 0 ? rowTop(m_rowCount - 1) + heightOfRow(m_rowCount - 1) : 0;
}

void TableView::updateCustomRowHeights()
{
    // Recording the width lets resizeEvent ask the data source again only when the width changes.
    m_customRowsWidth = viewport()->width();
    placeCustomRows(m_dataSource ? m_dataSource->customRowHeights(this) : QMap<int, int>());
}

void TableView::placeCustomRows(QMap<int, int> heights)
{
    m_customRows.clear();
    int extra = 0;
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        // QMap walks keys in ascending order, so m_customRows comes out sorted as the binary
        // searches need; rows outside 0 to m_rowCount-1 are dropped, so m_rowCount must already be
        // current.
        if (it.key() < 0 || it.key() >= m_rowCount)
            continue;
        // Heights below 1 are raised to 1, as in setRowHeight.
        const int height = std::max(1, it.value());
        extra += height - m_rowHeight;
        m_customRows.push_back({ it.key(), height, extra });
    }
}

void TableView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    viewport()->update();
}

void TableView::setSeparatorsVisible(bool visible)
{
    m_separators = visible;
    // Only cells now on screen are updated here; makeCell gives new cells the stored setting.
    for (const auto &cell : m_visible) {
        if (cell)
            cell->setSeparatorVisible(visible);
    }
}

void TableView::reloadData()
{
    m_rowCount = m_dataSource ? std::max(0, m_dataSource->numberOfRows(this)) : 0;
    // The map is copied and cleared before recycling, so every cell leaves the screen and
    // layoutCells asks the data source afresh for each visible row.
    const auto cells = m_visible;
    m_visible.clear();
    for (const auto &cell : cells)
        recycle(cell);
    // Selection and current row survive a reload only while still in range; a revealed Delete
    // button never does.
    if (m_selectedRow >= m_rowCount)
        m_selectedRow = -1;
    if (m_currentRow >= m_rowCount)
        m_currentRow = -1;
    m_revealedRow = -1;
    // The order matters: custom heights are filtered by the new row count, the scroll range needs
    // the new content height, and layoutCells needs the new range.
    updateCustomRowHeights();
    updateScrollRange();
    layoutCells();
}

void TableView::deleteRows(const QList<int> &rows)
{
    QList<int> sorted = rows;
    // Deleting from the highest row down keeps each later index valid in the caller's numbering:
    // for rows {1, 3}, row 3 goes first and row 1 is still row 1.
    std::sort(sorted.begin(), sorted.end(), std::greater<int>());
    for (int row : sorted) {
        // Rows out of range for the count left so far are skipped.
        if (row < 0 || row >= m_rowCount)
            continue;
        if (auto cell = m_visible.take(row))
            recycle(cell);
        // The rows below move up; their cells must say so, or a tap or a
        // delete on one of them would act on the row it showed before.
        QMap<int, QPointer<TableViewCell>> shifted;
        for (auto it = m_visible.begin(); it != m_visible.end(); ++it) {
            const int now = it.key() > row ? it.key() - 1 : it.key();
            if (it.value())
                it.value()->setRow(now);
            shifted.insert(now, it.value());
        }
        m_visible = shifted;
        // Custom heights are re-keyed the same way: the deleted row's entry goes, those below move
        // up by one, and placeCustomRows recomputes the running extras.
        QMap<int, int> heights;
        for (const CustomRow &custom : m_customRows) {
            if (custom.row != row)
                heights.insert(custom.row > row ? custom.row - 1 : custom.row, custom.height);
        }
        // The count drops before placeCustomRows so that it filters against the new count.
        --m_rowCount;
        placeCustomRows(heights);
    }
    // Selection and any revealed button are cleared, and the current row is pulled back to the new
    // last row, or to -1 when none remain.
    m_selectedRow = -1;
    m_revealedRow = -1;
    if (m_currentRow >= m_rowCount)
        m_currentRow = m_rowCount - 1;
    for (const auto &cell : m_visible) {
        if (cell)
            cell->setDeleteRevealed(false);
    }
    updateScrollRange();
    layoutCells();
}

void TableView::insertRows(const QList<int> &rows)
{
    Q_UNUSED(rows);
    // The row list is not read: every insertion is a full reload.
    reloadData();
}

void TableView::setEditing(bool editing, bool animated)
{
    m_editing = editing;
    // Entering or leaving editing hides any revealed Delete button.
    revealDelete(-1);
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it) {
        if (it.value()) {
            // Each visible cell's row is asked again whether it may be deleted and moved; cells
            // made later get the same from makeCell.
            it.value()->setEditing(editing, m_dataSource && m_dataSource->canEditRow(this, it.key()));
            it.value()->setShowsReorderControl(m_dataSource && m_dataSource->canMoveRow(this, it.key()));
        }
    }
}

TableViewCell *TableView::dequeueReusableCell(const QString &identifier)
{
    // operator[] creates an empty pool for a new identifier; the most recently recycled cell is
    // handed out first, and cells destroyed while pooled are dropped along the way.
    auto &pool = m_reuse[identifier];
    while (!pool.isEmpty()) {
        QPointer<TableViewCell> cell = pool.takeLast();
        if (cell) {
            cell->prepareForReuse();
            return cell;
        }
    }
    // With no live cell pooled, the caller must make one.
    return nullptr;
}

TableViewCell *TableView::cellForRow(int row) const
{
    return m_visible.value(row);
}

void TableView::scrollToRow(int row)
{
    if (row < 0 || row >= m_rowCount)
        return;
    // Puts the row's top at the top of the viewport; QScrollBar keeps the value within its range,
    // so rows near the end stop short of the top.
    verticalScrollBar()->setValue(rowTop(row));
}

void TableView::deselectRow(int row, bool animated)
{
    // The selection is cleared only when it is this row, but the row's cell loses its highlight
    // either way.
    if (m_selectedRow == row)
        m_selectedRow = -1;
    if (TableViewCell *cell = cellForRow(row))
        cell->setHighlighted(false);
}

void TableView::setCurrentRow(int row)
{
    // Out-of-range rows become -1, which takes the focus mark off every cell and scrolls nothing.
    m_currentRow = row >= 0 && row < m_rowCount ? row : -1;
    markCurrentRow();
    if (m_currentRow >= 0) {
        const int top = rowTop(m_currentRow);
        const int bottom = top + heightOfRow(m_currentRow);
        const int offset = verticalScrollBar()->value();
        // Scrolls by the least amount that shows the whole row: with offset 100, a viewport 200
        // high and a row at 280 of height 44, the bottom 324 passes 300, so the offset becomes
        // 124.
        if (top < offset)
            verticalScrollBar()->setValue(top);
        else if (bottom > offset + viewport()->height())
            verticalScrollBar()->setValue(bottom - viewport()->height());
    }
}

bool TableView::canDelete(int row) const
{
    // const_cast is needed because the data source calls take a non-const table.
    return m_dataSource && row >= 0 && row < m_rowCount
        && m_dataSource->canEditRow(const_cast<TableView *>(this), row);
}

void TableView::revealDelete(int row)
{
    // A row that cannot be deleted hides every button instead, so at most one row shows one.
    if (!canDelete(row))
        row = -1;
    m_revealedRow = row;
    for (auto it = m_visible.begin(); it != m_visible.end(); ++it) {
        if (it.value())
            it.value()->setDeleteRevealed(it.key() == row);
    }
}

void TableView::tapRow(int row)
{
    // Taps are ignored while editing and for rows out of range.
    if (row < 0 || row >= m_rowCount || m_editing)
        return;
    // The row becomes the selection before the delegate hears of it, so the delegate can call
    // deselectRow on it.
    m_selectedRow = row;
    if (TableViewCell *cell = cellForRow(row))
        cell->setHighlighted(true);
    if (m_delegate)
        m_delegate->didSelectRow(this, row);
}

void TableView::commitDelete(int row)
{
    // The data source is asked again, so a button left showing cannot delete a row that may no
    // longer be deleted; the table removes nothing itself here.
    if (!m_dataSource || row < 0 || row >= m_rowCount || !m_dataSource->canEditRow(this, row))
        return;
    m_dataSource->commitDelete(this, row);
}

void TableView::moveRow(int from, int to)
{
    if (!m_dataSource || from == to || from < 0 || from >= m_rowCount || to < 0 || to >= m_rowCount
        || !m_dataSource->canMoveRow(this, from))
        return;
    // The reload shows the data source's new order; from and to must both be existing rows and
    // differ.
    m_dataSource->commitMove(this, from, to);
    reloadData();
}

bool TableView::filterRowEvent(TableViewCell *cell, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::ContextMenu) {
        const int row = cell->row();
        // Rows that cannot be deleted get no menu, and the event passes on.
        if (!canDelete(row))
            return false;
        m_currentRow = row;
        QMenu menu(this);
        QAction *remove = menu.addAction(Localization::text(QStringLiteral("Delete")));
        remove->setObjectName(QStringLiteral("deleteAction"));
        // The menu only reveals the row's button; that button deletes.
        connect(remove, &QAction::triggered, this, [this, row] { revealDelete(row); });
        // exec blocks until the menu closes; the event is then eaten.
        menu.exec(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    }
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease)
        return false;
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (type == QEvent::MouseButtonPress) {
        // Only left presses start a swipe or hide a button; other buttons pass through.
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_currentRow = cell->row();
        // The pressed row becomes the current row, and the focus mark hears of the pointer press
        // before markCurrentRow asks it whether to show.
        m_focusMark.pointerPressed();
        markCurrentRow();
        // A click while a Delete button shows only hides it, as on a phone.
        if (m_revealedRow >= 0) {
            revealDelete(-1);
            m_swipeRow = -1;
            // The press is eaten, so the cell never sees it.
            return true;
        }
        // Otherwise the press goes on to the cell, and the row and start point are kept in case it
        // turns into a swipe.
        m_swipeRow = cell->row();
        m_swipeStart = mouse->globalPosition().toPoint();
        m_swiped = false;
        return false;
    }
    // Moves and releases count only for the row the press began on.
    if (m_swipeRow < 0 || cell->row() != m_swipeRow)
        return false;
    if (type == QEvent::MouseMove) {
        // Once a swipe is under way, later moves are eaten.
        if (m_swiped)
            return true;
        const QPoint moved = mouse->globalPosition().toPoint() - m_swipeStart;
        // Example: a move of -40 across and 15 down is a swipe (40 >= 30 and 40 >= 30), but -40
        // across and 25 down is not (40 < 50).
        if (std::abs(moved.x()) < kSwipeDistance || std::abs(moved.x()) < 2 * std::abs(moved.y()))
            return false;
        m_swiped = true;
        // The cell is unhighlighted, and a leftward swipe reveals the row's button while a
        // rightward one hides any button.
        cell->setHighlighted(false);
        revealDelete(moved.x() < 0 ? m_swipeRow : -1);
        return true;
    }
    // The swipe state is reset on every release, so the next press starts clean.
    const bool swiped = m_swiped;
    m_swipeRow = -1;
    m_swiped = false;
    if (!swiped)
        return false;
    // The swipe was not a tap: the cell forgets its press.
    QMouseEvent outside(QEvent::MouseButtonRelease, QPointF(-1, -1), QPointF(-1, -1), Qt::LeftButton,
        Qt::NoButton, mouse->modifiers());
    // The real release is eaten; the cell only gets this one at (-1,-1), outside its rectangle.
    QCoreApplication::sendEvent(cell, &outside);
    return true;
}

void TableView::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
        // Delete and Backspace only reveal the button; on a row that cannot be deleted the key
        // falls through to the scroll area.
        if (canDelete(m_currentRow)) {
            revealDelete(m_currentRow);
            return;
        }
        break;
    case Qt::Key_Escape:
        // Escape is consumed only while a button shows.
        if (m_revealedRow >= 0) {
            revealDelete(-1);
            return;
        }
        break;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (m_rowCount > 0) {
            m_focusMark.keysUsed();
            const int step = event->key() == Qt::Key_Up ? -1 : 1;
            // With no current row either arrow goes to row 0; otherwise it steps and stays in
            // range, so Up on row 0 stays there, and setCurrentRow scrolls the row into view.
            setCurrentRow(std::clamp(m_currentRow < 0 ? 0 : m_currentRow + step, 0, m_rowCount - 1));
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Holding the key does not tap again, and nothing is tapped while a Delete button shows.
        if (m_currentRow >= 0 && m_revealedRow < 0 && !event->isAutoRepeat()) {
            tapRow(m_currentRow);
            return;
        }
        break;
    default:
        break;
    }
    // Other keys, and the cases above that did nothing, go to the scroll area's own handling.
    QAbstractScrollArea::keyPressEvent(event);
}

bool TableView::eventFilter(QObject *watched, QEvent *event)
{
    auto *cell = qobject_cast<TableViewCell *>(watched);
    const QEvent::Type type = event->type();
    // Moving a row while editing comes first; every other press may start
    // a swipe.
    if (cell
        && !(m_editing && m_dataSource
            && (m_dragRow >= 0
                || (type == QEvent::MouseButtonPress && m_dataSource->canMoveRow(this, cell->row())
                    && m_revealedRow < 0)))) {
        // filterRowEvent is skipped while editing with a data source when a drag is under way or a
        // press starts one on a movable row with no button shown; a press while a button shows
        // still reaches it, so that press only hides the button.
        if (filterRowEvent(cell, event))
            return true;
    }
    const bool mouse
        = type == QEvent::MouseButtonPress || type == QEvent::MouseMove || type == QEvent::MouseButtonRelease;
    // Everything except mouse events on cells while editing goes to the base filter.
    if (!cell || !mouse || !m_editing || !m_dataSource)
        return QAbstractScrollArea::eventFilter(watched, event);
    const auto *mouseEvent = static_cast<QMouseEvent *>(event);
    // From the screen position: the row moves under the pointer.
    const int y = int(viewport()->mapFromGlobal(mouseEvent->globalPosition()).y());
    if (type == QEvent::MouseButtonPress) {
        if (mouseEvent->button() != Qt::LeftButton || !m_dataSource->canMoveRow(this, cell->row()))
            return QAbstractScrollArea::eventFilter(watched, event);
        // The drag starts at offset 0 from the row's own top; raise draws the cell over its
        // neighbours while it moves.
        m_dragRow = cell->row();
        m_dragStartY = y;
        m_dragOffset = 0;
        cell->raise();
        return true;
    }
    // Events for other rows, or with no drag under way, pass on.
    if (m_dragRow < 0 || cell->row() != m_dragRow)
        return QAbstractScrollArea::eventFilter(watched, event);
    m_dragOffset = y - m_dragStartY;
    if (type == QEvent::MouseMove) {
        // The cell follows the pointer from where its row sits in the scrolled content.
        cell->move(0, rowTop(m_dragRow) - verticalScrollBar()->value() + m_dragOffset);
        return true;
    }
    const int from = m_dragRow;
    // The row under the dragged row's middle.
    const int to = rowAtOffset(rowTop(from) + heightOfRow(from) / 2 + m_dragOffset);
    // The drag ends before moveRow, whose reload rebuilds the cells. Example with rows of 44:
    // dragging row 2 (top 88) down by 50 puts its middle at 88 + 22 + 50 = 160, which rowAtOffset
    // maps to row 3.
    m_dragRow = -1;
    // Dropped on its own row, the cell snaps back to its place.
    if (to != from)
        moveRow(from, to);
    else
        cell->move(0, rowTop(from) - verticalScrollBar()->value());
    return true;
}

void TableView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Custom heights are asked for again only when the width changes, so a height-only resize
    // skips the data source.
    if (viewport()->width() != m_customRowsWidth)
        updateCustomRowHeights();
    updateScrollRange();
    layoutCells();
}

void TableView::scrollContentsBy(int, int)
{
    // Cells are child widgets placed from the scroll bar's value, so any scroll is a relayout and
    // dx and dy are not needed.
    layoutCells();
}

bool TableView::viewportEvent(QEvent *event)
{
    // The viewport's paint is handled here entirely; the base class never sees it.
    if (event->type() == QEvent::Paint) {
        QPainter painter(viewport());
        paintBackground(painter, viewport()->rect());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void TableView::paintBackground(QPainter &painter, const QRect &rect)
{
    // A fully transparent colour draws nothing.
    if (m_background.alpha() > 0)
        painter.fillRect(rect, m_background);
}

void TableView::updateScrollRange()
{
    const int content = contentHeight();
    verticalScrollBar()->setPageStep(viewport()->height());
    // The range stops where the content's bottom meets the viewport's bottom, and is 0 when the
    // content fits.
    verticalScrollBar()->setRange(0, std::max(0, content - viewport()->height()));
}

void TableView::recycle(TableViewCell *cell)
{
    // Null cells, as from entries whose widget was destroyed, are ignored.
    if (!cell)
        return;
    // A recycled cell is hidden and given row -1 before pooling under its own identifier.
    cell->hide();
    cell->setRow(-1);
    m_reuse[cell->reuseIdentifier()].append(cell);
}

void TableView::adopt(TableViewCell *cell)
{
    // Cells already in the viewport were adopted before; skipping them keeps the connections and
    // the event filter from being added twice.
    if (cell->parentWidget() == viewport())
        return;
    cell->setParent(viewport());
    // Each handler reads the cell's row when the signal arrives, so cells renumbered by deleteRows
    // act on their new row.
    connect(cell, &TableViewCell::tapped, this, [this](TableViewCell *tapped) { tapRow(tapped->row()); });
    connect(cell, &TableViewCell::deleteRequested, this,
        [this](TableViewCell *tapped) { commitDelete(tapped->row()); });
    connect(cell, &TableViewCell::deleteControlClicked, this, [this](TableViewCell *clicked) {
        // Clicking the control of the row whose button shows hides it again.
        revealDelete(m_revealedRow == clicked->row() ? -1 : clicked->row());
    });
    cell->installEventFilter(this);
}

void TableView::addReusableCells(const QList<TableViewCell *> &cells)
{
    for (TableViewCell *cell : cells) {
        if (!cell)
            continue;
        adopt(cell);
        cell->hide();
        // Sized to a row and polished now, so handing it out later skips that work.
        cell->setGeometry(0, 0, viewport()->width(), m_rowHeight);
        cell->ensurePolished();
        cell->setNeedsLayout();
        recycle(cell);
    }
}

int TableView::reusableCellCount(const QString &identifier) const
{
    int count = 0;
    // value does not create a pool, and cells destroyed while pooled are not counted.
    for (const auto &cell : m_reuse.value(identifier))
        count += cell ? 1 : 0;
    return count;
}

TableViewCell *TableView::makeCell(int row)
{
    TableViewCell *cell = nullptr;
    // The list may have shrunk since the last reload (a store changed on
    // another thread): never ask for a row that is gone.
    if (m_dataSource && row < m_dataSource->numberOfRows(this))
        cell = m_dataSource->cellForRow(this, row);
    if (!cell) {
        // When the data source gives no cell, or the row is past its current count, an "__empty"
        // placeholder is used, from the pool or new.
        cell = dequeueReusableCell(QStringLiteral("__empty"));
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Default, QStringLiteral("__empty"));
    }
    adopt(cell);
    // The cell takes every piece of table state here, so it matches cells already on screen.
    cell->setRow(row);
    cell->setSeparatorVisible(m_separators);
    cell->setEditing(m_editing, m_dataSource && m_dataSource->canEditRow(this, row));
    cell->setShowsReorderControl(m_dataSource && m_dataSource->canMoveRow(this, row));
    cell->setDeleteRevealed(row == m_revealedRow);
    cell->setHighlighted(row == m_selectedRow);
    return cell;
}

void TableView::layoutCells()
{
    const int offset = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int width = viewport()->width();
    const int first = rowAtOffset(offset);
    // Visible rows run from the row at the top offset to the row at the last visible pixel: with
    // offset 100, a viewport 200 high and rows of 44, rows 2 to 6. With no rows last is -1, so
    // nothing is added and every cell is recycled.
    const int last = m_rowCount > 0 ? rowAtOffset(offset + std::max(height, 1) - 1) : -1;
    for (auto it = m_visible.begin(); it != m_visible.end();) {
        // Cells now off screen, or destroyed, go back to their pools.
        if (it.key() < first || it.key() > last || !it.value()) {
            recycle(it.value());
            it = m_visible.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        QPointer<TableViewCell> cell = m_visible.value(row);
        const bool fresh = !cell;
        if (fresh) {
            cell = makeCell(row);
            m_visible.insert(row, cell);
        }
        // Every visible cell is placed again, since scrolling moves them all; only fresh cells are
        // told to lay out.
        cell->setGeometry(0, rowTop(row) - offset, width, heightOfRow(row));
        if (fresh)
            cell->setNeedsLayout();
        cell->show();
    }
    // Marking runs after the cells exist, so new cells carry the focus mark too.
    markCurrentRow();
    viewport()->update();
}

void TableView::markCurrentRow()
{
    // The mark shows only on the current row, and only while the focus mark says it should.
    const bool shown = m_focusMark.isShown(this);
    for (auto it = m_visible.cbegin(); it != m_visible.cend(); ++it) {
        if (it.value())
            it.value()->setFocusMarked(shown && it.key() == m_currentRow);
    }
}

void TableView::focusInEvent(QFocusEvent *event)
{
    // The focus mark learns how focus arrived before isShown is asked below.
    m_focusMark.focusIn(event);
    // Tab into the list: its first row is the one the keys act on.
    if (m_currentRow < 0 && m_rowCount > 0 && m_focusMark.isShown(this))
        m_currentRow = 0;
    markCurrentRow();
    QAbstractScrollArea::focusInEvent(event);
}

void TableView::focusOutEvent(QFocusEvent *event)
{
    // Losing focus updates the mark first, so markCurrentRow can take it off the current row's
    // cell.
    m_focusMark.focusOut(event);
    markCurrentRow();
    QAbstractScrollArea::focusOutEvent(event);
}
