/*
 * Lists tab bar items as table rows, each showing the item's title and picture with a disclosure
 * indicator; tapping a row emits entryChosen with that row's index. The controller is both data
 * source and delegate of the table that loadView builds. setEntries and setTintColor reload the
 * table only once it exists. Items are held through QPointer, so an item deleted later shows as an
 * empty row rather than a dangling one.
 */
#include "MoreListViewController.h"

#include "Image.h"
#include "ImageView.h"
#include "Localization.h"
#include "TabBarItem.h"
#include "TableViewCell.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

MoreListViewController::MoreListViewController(QObject *parent)
    : ViewController(parent)
{
    setTitle(Localization::text(QStringLiteral("More")));
}

void MoreListViewController::loadView()
{
    auto *view = new QWidget;
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new TableView(view);
    m_table->setObjectName(QStringLiteral("moreList"));
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    layout->addWidget(m_table);
    setView(view);
}

TableView *MoreListViewController::tableView()
{
    // The result is discarded: the call is there so that the view, and with it m_table, exists
    // before m_table is returned.
    view();
    return m_table;
}

void MoreListViewController::setTintColor(const QColor &color)
{
    m_tint = color;
    if (m_table)
        m_table->reloadData();
}

void MoreListViewController::viewWillAppear(bool animated)
{
    // Goes through tableView() so that the table exists here. A row left selected from the last
    // visit is cleared, then the rows are reloaded to match the current items and tint.
    if (TableView *table = tableView()) {
        if (table->selectedRow() >= 0)
            table->deselectRow(table->selectedRow());
        table->reloadData();
    }
}

void MoreListViewController::setEntries(const QList<TabBarItem *> &items)
{
    m_items.clear();
    for (TabBarItem *item : items)
        m_items.append(item);
    if (m_table)
        m_table->reloadData();
}

QStringList MoreListViewController::entryTitles() const
{
    QStringList titles;
    for (const auto &item : m_items)
        titles.append(item ? item->title() : QString());
    return titles;
}

int MoreListViewController::numberOfRows(TableView *)
{
    return int(m_items.size());
}

TableViewCell *MoreListViewController::cellForRow(TableView *table, int row)
{
    const QString identifier = QStringLiteral("MoreCell");
    TableViewCell *cell = table->dequeueReusableCell(identifier);
    if (!cell)
        cell = new TableViewCell(TableViewCell::Style::Default, identifier);
    cell->setAccessoryType(TableViewCell::Accessory::DisclosureIndicator);
    // Guards a row beyond the list; a deleted item also yields nullptr and gives an empty title
    // and picture.
    TabBarItem *item = row < m_items.size() ? m_items.at(row).data() : nullptr;
    cell->textLabel()->setText(item ? item->title() : QString());
    QPixmap picture = item ? item->image() : QPixmap();
    // A default QColor is invalid, so pictures keep their own colours until a tint is set.
    if (m_tint.isValid())
        picture = Image::tinted(picture, m_tint);
    cell->imageView()->setImage(picture);
    cell->imageView()->setContentMode(ImageView::ContentMode::AspectFit);
    return cell;
}

void MoreListViewController::didSelectRow(TableView *table, int row)
{
    Q_EMIT entryChosen(row);
}
