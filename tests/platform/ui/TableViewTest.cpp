#include "TableView.h"
#include "TableViewCell.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>

namespace {

// A list whose length a test changes behind the table's back, as a store
// on another thread may.
class Rows : public TableViewDataSource, public TableViewDelegate
{
public:
    int numberOfRows(TableView *) override { return int(items.size()); }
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

    QStringList items;
    QList<int> asked;
    QList<int> selected;
};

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

// A shown list that switches to editing: every row's delete control sits at
// the row's right end, also on cells that were not yet on screen when they
// were told to edit (reused cells, rows added later).
TEST(TableViewTest, DeleteControlsSitAtTheRightEndOfEveryRow)
{
    Rows rows;
    rows.items = { "a", "b" };
    TableView table;
    table.setRowHeight(35);
    table.resize(320, 300);
    table.setDataSource(&rows);
    table.show();
    QApplication::processEvents();
    table.setEditing(true);
    table.reloadData();
    rows.items << "c";
    table.reloadData();
    QApplication::processEvents();
    for (int row = 0; row < 3; ++row) {
        TableViewCell *cell = table.cellForRow(row);
        ASSERT_NE(cell, nullptr) << row;
        auto *button = cell->findChild<QWidget *>(QStringLiteral("deleteButton"));
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->isVisible()) << row;
        EXPECT_EQ(button->geometry().right(), cell->width() - 1) << row;
        EXPECT_EQ(button->height(), cell->height()) << row;
    }
}

} // namespace
