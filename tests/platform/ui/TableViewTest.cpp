#include "TableView.h"
#include "TableViewCell.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTimer>

#include <functional>

namespace {

// A list whose length a test changes behind the table's back, as a store
// on another thread may.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    int numberOfRows(TableView *) override { return int(items.size()); }
    bool canEditRow(TableView *, int) override { return true; }
    TableViewCell *cellForRow(TableView *table, int row) override
    {
        asked.append(row);
        TableViewCell *cell = table->dequeueReusableCell("Row");
        if (!cell)
            cell = new TableViewCell(TableViewCell::Style::Default, "Row");
        cell->textLabel()->setText(items.at(row));
        return cell;
    }
    void commitDelete(TableView *table, int row) override
    {
        items.removeAt(row);
        table->deleteRows({ row });
    }
    void didSelectRow(TableView *, int row) override { selected.append(row); }
    QMap<int, int> customRowHeights(TableView *table) override
    {
        widthsAsked.append(table->viewport()->width());
        return heights;
    }

    QStringList items;
    QMap<int, int> heights;
    QList<int> widthsAsked;
    QList<int> asked;
    QList<int> selected;
};

// A table of rows 50 high of the given size, shown, listing the rows.
void showRows(TableView &table, Rows &rows, const QSize &size)
{
    table.setRowHeight(50);
    table.resize(size);
    table.show();
    QApplication::processEvents();
    table.setDataSource(&rows);
    table.reloadData();
}

TEST(TableViewTest, OnlyRowsOnScreenGetCellsAndCellsAreReused)
{
    Rows rows;
    for (int i = 0; i < 100; ++i)
        rows.items << QString::number(i);
    TableView table;
    table.setRowHeight(50);
    table.resize(320, 500);
    table.show();
    QApplication::processEvents();
    table.setDataSource(&rows);
    table.reloadData();
    EXPECT_EQ(table.rowCount(), 100);
    ASSERT_NE(table.cellForRow(9), nullptr);
    EXPECT_EQ(table.cellForRow(10), nullptr);
    EXPECT_EQ(table.cellForRow(3)->textLabel()->text(), "3");
    TableViewCell *first = table.cellForRow(0);
    table.scrollToRow(50);
    EXPECT_EQ(table.cellForRow(0), nullptr);
    ASSERT_NE(table.cellForRow(50), nullptr);
    EXPECT_EQ(table.cellForRow(50)->textLabel()->text(), "50");
    int reused = 0;
    for (int row = 50; row < 60; ++row)
        reused += table.cellForRow(row) == first ? 1 : 0;
    EXPECT_EQ(reused, 1);
}

// Rows the data source gives heights of their own (section titles) push
// the rows below them down: each row starts where the one above it ends,
// the content is as high as all rows, and scrolling, the current row and a
// deletion all go by those heights.
TEST(TableViewTest, RowsOfTheirOwnHeightMoveTheRowsBelow)
{
    Rows rows;
    for (int i = 0; i < 40; ++i)
        rows.items << QString::number(i);
    // 50 high but for row 0 (30), row 3 (75) and row 20 (10).
    rows.heights = { { 0, 30 }, { 3, 75 }, { 20, 10 } };
    TableView table;
    showRows(table, rows, QSize(320, 400));
    const auto placed = [&](int row) {
        TableViewCell *cell = table.cellForRow(row);
        return cell ? QPair<int, int>(cell->y() + table.verticalScrollBar()->value(), cell->height())
                    : QPair<int, int>(-1, -1);
    };
    EXPECT_EQ(placed(0), qMakePair(0, 30));
    EXPECT_EQ(placed(1), qMakePair(30, 50));
    EXPECT_EQ(placed(3), qMakePair(130, 75));
    EXPECT_EQ(placed(4), qMakePair(205, 50));
    // 400 high: rows up to 7 (355..405) show, row 8 not.
    EXPECT_NE(table.cellForRow(7), nullptr);
    EXPECT_EQ(table.cellForRow(8), nullptr);
    // 30 + 75 + 10 + 37 rows of 50.
    EXPECT_EQ(table.verticalScrollBar()->maximum() + table.viewport()->height(), 30 + 75 + 10 + 37 * 50);

    // Row 20 starts at 30 + 75 + 18 x 50 = 1005, row 21 10 below it.
    table.scrollToRow(20);
    EXPECT_EQ(table.verticalScrollBar()->value(), 1005);
    EXPECT_EQ(table.cellForRow(19), nullptr);
    EXPECT_EQ(placed(20), qMakePair(1005, 10));
    EXPECT_EQ(placed(21), qMakePair(1015, 50));
    EXPECT_EQ(table.cellForRow(21)->y(), 10);
    EXPECT_EQ(table.cellForRow(21)->textLabel()->text(), "21");
    // The current row comes on screen whole: row 3 from above.
    table.setCurrentRow(3);
    EXPECT_EQ(table.verticalScrollBar()->value(), 130);

    // Deleting row 1 moves the rows below it up, heights and all.
    table.scrollToRow(0);
    rows.items.removeAt(1);
    table.deleteRows({ 1 });
    EXPECT_EQ(placed(2), qMakePair(80, 75));
    EXPECT_EQ(placed(3), qMakePair(155, 50));
}

// Heights may follow the width (a title that needs another line): the data
// source is asked again when the width changes, not when only the height
// does.
TEST(TableViewTest, RowHeightsAreAskedAgainWhenTheWidthChanges)
{
    Rows rows;
    rows.items = { "a", "b", "c" };
    TableView table;
    showRows(table, rows, QSize(320, 400));
    ASSERT_FALSE(rows.widthsAsked.isEmpty());
    rows.widthsAsked.clear();
    rows.heights = { { 1, 90 } };
    table.resize(320, 300);
    QApplication::processEvents();
    EXPECT_TRUE(rows.widthsAsked.isEmpty());
    EXPECT_EQ(table.cellForRow(1)->height(), 50);
    table.resize(200, 300);
    QApplication::processEvents();
    EXPECT_FALSE(rows.widthsAsked.isEmpty());
    EXPECT_EQ(rows.widthsAsked.last(), table.viewport()->width());
    EXPECT_EQ(table.cellForRow(1)->height(), 90);
    EXPECT_EQ(table.cellForRow(2)->y(), 140);
}

TEST(TableViewTest, ARowThatVanishedIsNeverAskedFor)
{
    Rows rows;
    rows.items = { "a", "b", "c", "d" };
    TableView table;
    table.setRowHeight(50);
    table.resize(320, 100);
    table.show();
    QApplication::processEvents();
    table.setDataSource(&rows);
    table.reloadData();
    ASSERT_EQ(table.cellForRow(3), nullptr);
    // The store dropped rows without the table being told; scrolling brings
    // rows 2 and 3 on screen.
    rows.items = { "a" };
    rows.asked.clear();
    table.resize(320, 200);
    QApplication::processEvents();
    EXPECT_TRUE(rows.asked.isEmpty() || *std::max_element(rows.asked.begin(), rows.asked.end()) < 1);
    ASSERT_NE(table.cellForRow(3), nullptr);
    EXPECT_TRUE(table.cellForRow(3)->textLabel()->text().isEmpty());
}

TEST(TableViewTest, TapsSelectAndDeletesRemoveTheRowTheyShow)
{
    Rows rows;
    rows.items = { "a", "b", "c" };
    TableView table;
    table.resize(320, 300);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.reloadData();
    table.tapRow(1);
    table.tapRow(7);
    EXPECT_EQ(rows.selected, QList<int> { 1 });
    table.setEditing(true);
    table.commitDelete(0);
    EXPECT_EQ(table.rowCount(), 2);
    EXPECT_EQ(rows.items, (QStringList { "b", "c" }));
    EXPECT_EQ(table.cellForRow(0)->textLabel()->text(), "b");
    table.commitDelete(5);
    EXPECT_EQ(table.rowCount(), 2);

    // The rows below a deleted row moved up: a delete or a tap on one of
    // them acts on the row it shows now, not on the row it showed before.
    TableViewCell *b = table.cellForRow(0);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->textLabel()->text(), "b");
    EXPECT_EQ(b->row(), 0);
    table.revealDelete(0);
    auto *button = b->findChild<QAbstractButton *>(QStringLiteral("deleteButton"));
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_EQ(rows.items, QStringList { "c" });

    table.setEditing(false);
    rows.items = { "a", "b", "c" };
    table.reloadData();
    table.commitDelete(1);
    rows.selected.clear();
    TableViewCell *c = table.cellForRow(1);
    ASSERT_NE(c, nullptr);
    Q_EMIT c->tapped(c);
    EXPECT_EQ(rows.selected, QList<int> { 1 });
}

// Sends a press, moves and a release to a row, as a mouse would.
void drag(QWidget *cell, QPoint from, QPoint to)
{
    auto send = [cell](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent event(
            type, QPointF(at), QPointF(cell->mapToGlobal(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(cell, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step)
        send(QEvent::MouseMove, from + (to - from) * step / 4, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
}

void click(QWidget *cell, QPoint at)
{
    drag(cell, at, at);
}

void key(QWidget *table, int code)
{
    QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
    QApplication::sendEvent(table, &press);
}

QWidget *deleteButton(TableView &table, int row)
{
    TableViewCell *cell = table.cellForRow(row);
    return cell ? cell->findChild<QWidget *>(QStringLiteral("deleteButton")) : nullptr;
}

// Rows whose Delete button shows.
QList<int> revealed(TableView &table)
{
    QList<int> rows;
    for (int row = 0; row < table.rowCount(); ++row) {
        if (QWidget *button = deleteButton(table, row); button && button->isVisible())
            rows.append(row);
    }
    return rows;
}

// Deleting takes two steps on every list: each way of asking for it only
// reveals the row's Delete button, at the row's right end; that button
// deletes the row, and nothing else does.
TEST(TableViewTest, EveryWayToDeleteFirstRevealsTheRowsDeleteButton)
{
    const struct
    {
        const char *way;
        bool editing;
        std::function<void(TableView &, TableViewCell *)> ask;
    } ways[] = {
        { "swipe to the left", false,
            [](TableView &, TableViewCell *cell) {
                drag(cell, { 250, 20 }, { 150, 24 });
            } },
        { "round control while editing", true,
            [](TableView &, TableViewCell *cell) {
                auto *control = cell->findChild<QAbstractButton *>(QStringLiteral("deleteControl"));
                ASSERT_TRUE(control && control->isVisible());
                control->click();
            } },
        { "context menu", false,
            [](TableView &, TableViewCell *cell) {
                QTimer::singleShot(0, [] {
                    auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
                    ASSERT_NE(menu, nullptr);
                    QAction *action = menu->findChild<QAction *>(QStringLiteral("deleteAction"));
                    ASSERT_NE(action, nullptr);
                    EXPECT_EQ(action->text(), QString("Delete"));
                    action->trigger();
                    menu->close();
                });
                QContextMenuEvent event(
                    QContextMenuEvent::Mouse, QPoint(20, 20), cell->mapToGlobal(QPoint(20, 20)));
                QApplication::sendEvent(cell, &event);
            } },
        { "Delete key on the current row", false,
            [](TableView &table, TableViewCell *) {
                key(&table, Qt::Key_Down);
                key(&table, Qt::Key_Down);
                key(&table, Qt::Key_Delete);
            } },
        { "Backspace on the row pressed last", false,
            [](TableView &table, TableViewCell *cell) {
                // A tap on a row makes it the current one (and opens it).
                click(cell, { 20, 20 });
                key(&table, Qt::Key_Backspace);
            } },
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.way);
        Rows rows;
        rows.items = { "a", "b", "c" };
        TableView table;
        table.setRowHeight(44);
        table.resize(320, 300);
        table.setDataSource(&rows);
        table.setDelegate(&rows);
        table.show();
        table.reloadData();
        table.setEditing(way.editing);
        QApplication::processEvents();
        // Never shown before it is asked for, also not while editing.
        EXPECT_TRUE(revealed(table).isEmpty());

        way.ask(table, table.cellForRow(1));
        QApplication::processEvents();
        EXPECT_EQ(revealed(table), QList<int> { 1 });
        EXPECT_EQ(table.revealedDeleteRow(), 1);
        EXPECT_EQ(rows.items, (QStringList { "a", "b", "c" }));
        QWidget *button = deleteButton(table, 1);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry().right(), table.cellForRow(1)->width() - 1);
        EXPECT_EQ(button->height(), table.cellForRow(1)->height());

        static_cast<QAbstractButton *>(button)->click();
        EXPECT_EQ(rows.items, (QStringList { "a", "c" }));
        EXPECT_TRUE(revealed(table).isEmpty());
    }
}

// A revealed Delete button goes away again without deleting: a click on any
// row (which then opens nothing), a swipe to the right, Escape. A vertical
// drag is no swipe, and a row the data source keeps can't reveal one.
TEST(TableViewTest, ARevealedDeleteButtonHidesWithoutDeleting)
{
    class Kept : public Rows
    {
    public:
        bool canEditRow(TableView *, int row) override { return row != 2; }
    } rows;
    rows.items = { "a", "b", "c" };
    TableView table;
    table.resize(320, 300);
    table.setDataSource(&rows);
    table.setDelegate(&rows);
    table.show();
    table.reloadData();
    QApplication::processEvents();

    drag(table.cellForRow(0), { 250, 20 }, { 150, 20 });
    ASSERT_EQ(revealed(table), QList<int> { 0 });
    click(table.cellForRow(1), { 20, 20 });
    EXPECT_TRUE(revealed(table).isEmpty());
    EXPECT_TRUE(rows.selected.isEmpty());

    drag(table.cellForRow(0), { 250, 20 }, { 150, 20 });
    drag(table.cellForRow(0), { 150, 20 }, { 250, 20 });
    EXPECT_TRUE(revealed(table).isEmpty());

    table.revealDelete(1);
    ASSERT_EQ(revealed(table), QList<int> { 1 });
    key(&table, Qt::Key_Escape);
    EXPECT_TRUE(revealed(table).isEmpty());

    drag(table.cellForRow(2), { 250, 20 }, { 150, 20 });
    table.revealDelete(2);
    EXPECT_TRUE(revealed(table).isEmpty());
    EXPECT_TRUE(rows.selected.isEmpty());
    // Mostly downwards: a tap that wandered, not a swipe.
    drag(table.cellForRow(0), { 200, 5 }, { 160, 40 });
    EXPECT_TRUE(revealed(table).isEmpty());
    EXPECT_EQ(rows.items, (QStringList { "a", "b", "c" }));
}

} // namespace
