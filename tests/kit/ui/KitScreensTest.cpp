#include "ActivityIndicator.h"
#include "BarButtonItem.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "ScreenShot.h"
#include "TestSandbox.h"
#include "Window.h"
#include "ZRDataController.h"
#include "ZRDataTableViewCell.h"
#include "ZRDataTableViewController.h"
#include "ZRSearchTableViewController.h"
#include "ZRTableView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <condition_variable>
#include <mutex>

namespace {

// A list store as the subsystems keep them: one consumer, not owned, told
// of additions but not of deletions.
class Store : public ZRDataController
{
public:
    Store() { m_root = ZRDataItem::create(); }
    void setConsumer(ZRDataConsumer *consumer)
    {
        m_consumer = consumer;
        if (consumer)
            consumer->setDataController(this);
    }
    bool addRecord(const ZRDataItem::Ptr &record) override
    {
        m_root->addChild(record);
        if (m_consumer)
            m_consumer->dataWasUpdated();
        return true;
    }
    bool deleteRecord(const ZRDataItem::Ptr &record) override
    {
        m_root->removeChild(record);
        return true;
    }
    ZRDataItem::Ptr allRecords() const override { return m_root; }
    ZRDataItem::Ptr recordAtIndex(int index) const override { return m_root->childrenAtIndex(index); }
    int numberOfRecords() const override { return m_root->numberOfChilds(); }

private:
    ZRDataItem::Ptr m_root;
    ZRDataConsumer *m_consumer = nullptr;
};

ZRDataItem::Ptr record(const QString &title)
{
    auto item = ZRDataItem::create();
    item->addStringProperty("title", title);
    return item;
}

// A list screen bound to the store while it shows.
class ListScreen : public ZRDataTableViewController
{
public:
    explicit ListScreen(Store *store)
        : m_store(store)
    {
        setTitle("Favourites");
    }
    QList<int> opened;

protected:
    void viewWillAppear(bool animated) override
    {
        m_store->setConsumer(this);
        ZRDataTableViewController::viewWillAppear(animated);
    }
    void viewWillDisappear(bool animated) override
    {
        m_store->setConsumer(nullptr);
        ZRDataTableViewController::viewWillDisappear(animated);
    }
    void didSelectItem(int row) override { opened.append(row); }

private:
    Store *m_store;
};

using KitScreensTest = TestSandbox;

TEST_F(KitScreensTest, DataTableShowsTheEmptyLabelUntilARecordArrivesAndDeletesWithoutRefresh)
{
    Store store;
    Window window;
    auto *screen = new ListScreen(&store);
    screen->emptyListInfo()->setText("No entries");
    auto *navigation = new NavigationController(screen);
    window.setRootViewController(navigation);
    window.show();

    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_FALSE(screen->emptyListInfo()->isHidden());
    EXPECT_EQ(navigation->title(), "Favourites");

    store.addRecord(record("Ascona"));
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->emptyListInfo()->isHidden());
    EXPECT_EQ(screen->tableView()->rowCount(), 1);
    EXPECT_EQ(screen->tableView()->rowHeight(), 50);
    QCoreApplication::processEvents();
    auto *cell = qobject_cast<ZRDataTableViewCell *>(screen->tableView()->cellForRow(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->titleLabel()->text(), "Ascona");
    ScreenShot::save(&window, "ZRDataTableViewController");

    screen->tableView()->tapRow(0);
    EXPECT_EQ(screen->opened, QList<int> { 0 });
    EXPECT_EQ(screen->tableView()->selectedRow(), -1);

    // Deleting the last row leaves the table without rows and the label
    // hidden until the next refresh.
    screen->tableView()->commitDelete(0);
    EXPECT_EQ(store.numberOfRecords(), 0);
    EXPECT_EQ(screen->tableView()->rowCount(), 0);
    EXPECT_FALSE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->emptyListInfo()->isHidden());

    // Gone from the screen, it no longer hears the store; back on screen
    // it shows what changed meanwhile.
    navigation->pushViewController(new ViewController, false);
    store.addRecord(record("Bern"));
    store.addRecord(record("Chur"));
    EXPECT_EQ(screen->tableView()->rowCount(), 0);
    navigation->popViewController(false);
    EXPECT_EQ(screen->tableView()->rowCount(), 2);
}

TEST_F(KitScreensTest, ToggleEditNamesTheNextStep)
{
    Store store;
    ListScreen screen(&store);
    BarButtonItem button("306-ButtonEdit");
    screen.toggleEdit(&button);
    EXPECT_TRUE(screen.tableView()->isEditing());
    EXPECT_EQ(button.title(), Localization::text("307-ButtonOK"));
    screen.toggleEdit(&button);
    EXPECT_FALSE(screen.tableView()->isEditing());
    EXPECT_EQ(button.title(), Localization::text("306-ButtonEdit"));
}

// A search whose work waits until the test lets it finish.
class Gate
{
public:
    void open(int id)
    {
        std::lock_guard lock(m_mutex);
        m_open.append(id);
        m_changed.notify_all();
    }
    void wait(int id)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_open.contains(id); });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    QList<int> m_open;
};

class SearchScreen : public ZRSearchTableViewController
{
public:
    explicit SearchScreen(std::shared_ptr<Gate> gate)
        : m_gate(std::move(gate))
    { }
    QList<Qt::HANDLE> threads;

    SearchWork searchDataWithText(const QString &text) override
    {
        const int id = ++m_started;
        return [gate = m_gate, text, id] {
            gate->wait(id);
            auto result = ZRDataItem::create();
            for (const QString &part : text.split(' ', Qt::SkipEmptyParts))
                result->addChild(record(part));
            return result;
        };
    }

private:
    std::shared_ptr<Gate> m_gate;
    int m_started = 0;
};

bool waitUntil(const std::function<bool()> &done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 15000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return done();
}

TEST_F(KitScreensTest, SearchRunsInTheBackgroundAndAnOvertakenResultIsDropped)
{
    auto gate = std::make_shared<Gate>();
    Window window;
    auto *screen = new SearchScreen(gate);
    window.setRootViewController(new NavigationController(screen));
    window.show();
    screen->emptySearchListInfo()->setText("Nothing found");
    // Only the bar before the first search.
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_TRUE(screen->emptySearchListInfo()->isHidden());

    screen->searchBar()->setText("Ascona Bern");
    screen->searchBar()->clickSearchButton();
    EXPECT_TRUE(screen->activity()->isAnimating());
    screen->searchBar()->setText("Chur");
    screen->searchBar()->clickSearchButton();
    // The newer search ends first and shows; the older one ends later and
    // is dropped.
    gate->open(2);
    ASSERT_TRUE(waitUntil([&] { return screen->runningSearches() == 1; }));
    EXPECT_EQ(screen->tableView()->rowCount(), 1);
    EXPECT_FALSE(screen->activity()->isAnimating());
    gate->open(1);
    ASSERT_TRUE(waitUntil([&] { return screen->runningSearches() == 0; }));
    EXPECT_EQ(screen->tableView()->rowCount(), 1);
    EXPECT_EQ(screen->search()->childrenAtIndex(0)->stringProperty("title"), "Chur");
    ScreenShot::save(&window, "ZRSearchTableViewController");

    // Nothing found: the label in place of the table.
    screen->searchBar()->setText("");
    screen->searchBar()->clickSearchButton();
    gate->open(3);
    ASSERT_TRUE(waitUntil([&] { return screen->runningSearches() == 0; }));
    EXPECT_TRUE(screen->tableView()->isHidden());
    EXPECT_FALSE(screen->emptySearchListInfo()->isHidden());

    // Cancel drops the result but leaves what is shown as it was.
    screen->searchBar()->setText("Davos");
    screen->searchBar()->clickSearchButton();
    gate->open(4);
    ASSERT_TRUE(waitUntil([&] { return screen->runningSearches() == 0; }));
    screen->searchBar()->clickCancelButton();
    EXPECT_EQ(screen->search(), nullptr);
    EXPECT_EQ(screen->tableView()->rowCount(), 0);
    EXPECT_FALSE(screen->tableView()->isHidden());
}

} // namespace
