#pragma once

#include "FocusMark.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>

#include <vector>

class TableView;
class TableViewCell;

// What a table shows: one section of rows.
class TableViewDataSource
{
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfRows(TableView *table) = 0;
    // A cell for the row, usually from table->dequeueReusableCell.
    virtual TableViewCell *cellForRow(TableView *table, int row) = 0;
    // Rows the user may delete (none unless a list says so).
    virtual bool canEditRow(TableView *table, int row) { return false; }
    // The user confirmed deleting the row.
    virtual void commitDelete(TableView *table, int row) { }
    // Rows the user may drag to another place while the table edits.
    virtual bool canMoveRow(TableView *table, int row) { return false; }
    // The user dropped the row at `from` on the place of `to` (they differ).
    virtual void commitMove(TableView *table, int from, int to) { }
    // The rows that are not as high as the table's row height (a section's
    // title among the rows), by row. Asked on reloadData and when the
    // table's width changes, as a title may then need another line.
    virtual QMap<int, int> customRowHeights(TableView *table) { return {}; }
};

// What happens when the user taps a row.
class TableViewDelegate
{
public:
    virtual ~TableViewDelegate() = default;
    virtual void didSelectRow(TableView *table, int row) { }
};

// A scrolling list of rows of one height, but for the few the data source
// names (customRowHeights). Only the rows on screen have
// cell widgets, handed out by the data source and reused. The row count is
// read on reloadData and checked again before a cell is asked for, so a
// store whose list shrank in the meantime never gets asked for a row that is
// gone: the row shows an empty cell until the next reload. Data source and
// delegate are not owned. While editing, rows the data source lets move
// are dragged to their new place.
//
// Deleting takes two steps, as on a phone: first a row's Delete button is
// revealed (a horizontal drag to the left over the row, the round control
// of an editing row, the row's context menu, or Delete/Backspace on the
// current row), then that button deletes. Any other click, a drag to the
// right or Escape hides it again. Main thread only.
class TableView : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TableView(QWidget *parent = nullptr);
    ~TableView() override;

    void setDataSource(TableViewDataSource *dataSource);
    TableViewDataSource *dataSource() const { return m_dataSource; }
    void setDelegate(TableViewDelegate *delegate) { m_delegate = delegate; }
    TableViewDelegate *delegate() const { return m_delegate; }

    int rowHeight() const { return m_rowHeight; }
    void setRowHeight(int height);
    // Where a row starts in the scrolled content, and how high it is.
    int rowTop(int row) const;
    int heightOfRow(int row) const;
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &color);
    void setSeparatorsVisible(bool visible);

    void reloadData();
    // Removes rows the data source already dropped, without asking it again.
    void deleteRows(const QList<int> &rows);
    void insertRows(const QList<int> &rows);

    bool isEditing() const { return m_editing; }
    void setEditing(bool editing, bool animated = false);

    TableViewCell *dequeueReusableCell(const QString &identifier);
    // Hands the table cells made ahead, before they are needed: they wait,
    // laid out and styled, for dequeueReusableCell, so that the first rows
    // of a kind cost no more to show than later ones.
    void addReusableCells(const QList<TableViewCell *> &cells);
    // The number of cells waiting under the identifier.
    int reusableCellCount(const QString &identifier) const;
    // The cell showing the row now, or nullptr.
    TableViewCell *cellForRow(int row) const;
    void scrollToRow(int row);

    int selectedRow() const { return m_selectedRow; }
    // The row the keyboard acts on: the last row pressed, moved with the
    // arrow keys; -1 for none.
    int currentRow() const { return m_currentRow; }
    void setCurrentRow(int row);

    // Shows the Delete button of a row the data source lets delete (and
    // hides any other); -1 hides it. The row whose button shows, or -1.
    void revealDelete(int row);
    int revealedDeleteRow() const { return m_revealedRow; }
    void deselectRow(int row, bool animated = false);

    // What a tap, a confirmed delete and a finished drag do; tests call
    // them directly.
    void tapRow(int row);
    void commitDelete(int row);
    void moveRow(int from, int to);
    int rowCount() const { return m_rowCount; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    // While editing, a row that can move follows the pointer and is put
    // where it is let go.
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Draws behind the rows; the default fills the background colour.
    virtual void paintBackground(QPainter &painter, const QRect &rect);

private:
    // A row the data source gives a height of its own, with the height
    // that it and the custom rows above it add to rows of the table's height.
    struct CustomRow
    {
        int row;
        int height;
        int extraThrough;
    };

    void layoutCells();
    void updateCustomRowHeights();
    void placeCustomRows(QMap<int, int> heights);
    // The row at the content's offset y, clamped to the rows there are.
    int rowAtOffset(int y) const;
    int contentHeight() const;
    void recycle(TableViewCell *cell);
    TableViewCell *makeCell(int row);
    // Makes the cell the viewport's, with the table's handling of its taps.
    void adopt(TableViewCell *cell);
    void updateScrollRange();
    // Swipes, context menus and the click that hides a revealed button.
    bool filterRowEvent(TableViewCell *cell, QEvent *event);
    bool canDelete(int row) const;
    // The current row wears the focus mark while the keyboard brought the
    // focus to the list.
    void markCurrentRow();

    TableViewDataSource *m_dataSource = nullptr;
    TableViewDelegate *m_delegate = nullptr;
    int m_rowHeight = 44;
    int m_rowCount = 0;
    // Sorted by row; empty while every row has the table's height.
    std::vector<CustomRow> m_customRows;
    // The width the custom heights were asked for.
    int m_customRowsWidth = -1;
    int m_selectedRow = -1;
    int m_dragRow = -1;
    int m_dragStartY = 0;
    int m_dragOffset = 0;
    int m_currentRow = -1;
    int m_revealedRow = -1;
    FocusMark m_focusMark;
    // A press on a row that may turn into a swipe; the swipe eats the click.
    int m_swipeRow = -1;
    QPoint m_swipeStart;
    bool m_swiped = false;
    bool m_editing = false;
    bool m_separators = true;
    QColor m_background { Qt::white };
    QMap<int, QPointer<TableViewCell>> m_visible;
    QHash<QString, QList<QPointer<TableViewCell>>> m_reuse;
};
