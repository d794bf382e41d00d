/*
 * Gives the directory's list screens their shared parts. setUpList stacks a table, an empty-list
 * label and a spinner in cell (0,0) of the view's grid, with the screen as the table's data source
 * and delegate. The accessors call view() first, so the view is loaded, and with it parts that a
 * subclass's viewDidLoad builds through setUpList, before a pointer is returned.
 */
#include "DirectoryListVC.h"

#include "ActivityIndicator.h"
#include "Label.h"

#include <QGridLayout>

DirectoryListVC::DirectoryListVC(QObject *parent)
    : AppViewController(parent)
{ }

DirectoryListVC::~DirectoryListVC()
{
    // Work still running on other threads is told to stop first; the table is then unhooked, so it
    // no longer holds this object as data source or delegate while the object is torn down.
    m_stop.requestStop();
    if (m_table) {
        m_table->setDataSource(nullptr);
        m_table->setDelegate(nullptr);
    }
}

TableView *DirectoryListVC::tableView()
{
    view();
    return m_table;
}

Label *DirectoryListVC::emptyListInfo()
{
    view();
    return m_emptyListInfo;
}

ActivityIndicator *DirectoryListVC::spinner()
{
    view();
    return m_spinner;
}

// Returns the grid so the caller can place more widgets around the list in row 0.
QGridLayout *DirectoryListVC::setUpList(const QString &objectName, int rowHeight, const QString &emptyText)
{
    QWidget *root = view();
    root->setObjectName(objectName);
    auto *grid = new QGridLayout(root);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_table = new TableView(root);
    m_table->setObjectName(QStringLiteral("tableView"));
    m_table->setBackgroundColor(Qt::transparent);
    m_table->setSeparatorsVisible(false);
    m_table->setRowHeight(rowHeight);
    m_table->setDataSource(this);
    m_table->setDelegate(this);
    grid->addWidget(m_table, 0, 0);
    m_emptyListInfo = new Label(emptyText, root);
    m_emptyListInfo->setObjectName(QStringLiteral("emptyListInfo"));
    m_emptyListInfo->setAlignment(Qt::AlignCenter);
    m_emptyListInfo->setNumberOfLines(0);
    m_emptyListInfo->setWordWrap(true);
    // The label starts hidden; the spinner, added after it, lies over it in the same centred cell.
    m_emptyListInfo->hide();
    grid->addWidget(m_emptyListInfo, 0, 0, Qt::AlignCenter);
    m_spinner = new ActivityIndicator(ActivityIndicator::Style::Gray, root);
    m_spinner->setObjectName(QStringLiteral("activityIndicator"));
    grid->addWidget(m_spinner, 0, 0, Qt::AlignCenter);
    return grid;
}
