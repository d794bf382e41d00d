#include "../../platform/ui/WebPageTestSupport.h"
#include "ActivityIndicator.h"
#include "Animations.h"
#include "BarButtonItem.h"
#include "Image.h"
#include "Label.h"
#include "Localization.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "PackageFixture.h"
#include "ScreenShot.h"
#include "SearchBar.h"
#include "TabBarItem.h"
#include "TestSandbox.h"
#include "Window.h"
#include "ZRDataController.h"
#include "ZRDataTableViewCell.h"
#include "ZRDataTableViewController.h"
#include "ZRDocumentViewer.h"
#include "ZRLogging.h"
#include "ZRNavigationTitleView.h"
#include "ZRSearchTableViewController.h"
#include "ZRTableView.h"
#include "ZRTableViewController.h"
#include "ZRTableViewControllerExt.h"
#include "ZRViewController.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPushButton>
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

// A list that narrows itself to the records whose title holds a text, as a
// subclass with a search bar does: in search cells while it is narrowed.
class NarrowingList : public ListScreen
{
public:
    using ListScreen::ListScreen;
    QString narrowedTo;

    int numberOfRows(TableView *) override { return int(shownRecords().size()); }
    TableViewCell *cellForRow(TableView *, int row) override
    {
        ZRDataTableViewCell *cell = narrowedTo.isEmpty() ? getCell() : getSearchCell();
        applyData(shownRecords().at(row), cell);
        return cell;
    }

private:
    QList<ZRDataItem::Ptr> shownRecords() const
    {
        QList<ZRDataItem::Ptr> shown;
        for (int i = 0; i < dataController()->numberOfRecords(); ++i) {
            ZRDataItem::Ptr item = dataController()->recordAtIndex(i);
            if (item->stringProperty("title").contains(narrowedTo))
                shown.append(item);
        }
        return shown;
    }
};

QStringList shownTitles(ZRDataTableViewController *screen, const QString &identifier)
{
    QStringList titles;
    for (int row = 0; row < screen->tableView()->rowCount(); ++row) {
        auto *cell = qobject_cast<ZRDataTableViewCell *>(screen->tableView()->cellForRow(row));
        if (!cell || cell->reuseIdentifier() != identifier)
            return { QStringLiteral("<row %1 not in a %2 cell>").arg(row).arg(identifier) };
        titles << cell->titleLabel()->text();
    }
    return titles;
}

// The search list shows what the list holds when it is made, in search
// cells of the plain style; the search bar's cancel shows the whole list
// again, and the search cells wait for the next search list.
TEST_F(KitScreensTest, SearchListShowsItsRowsInSearchCellsUntilCancel)
{
    Store store;
    for (const char *title : { "Ascona", "Bern", "Basel" })
        store.addRecord(record(title));
    Window window;
    auto *screen = new NarrowingList(&store);
    window.setRootViewController(new NavigationController(screen));
    window.show();
    SearchBar bar;
    bar.setShowsCancelButton(true);
    bar.setDelegate(screen);
    bar.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTitles(screen, "ZRDataTableViewCell"), QStringList({ "Ascona", "Bern", "Basel" }));

    screen->narrowedTo = "B";
    EXPECT_EQ(screen->tableView()->rowCount(), 3) << "nothing changes before the list is made";
    screen->createSearchList();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTitles(screen, "ZRDataTableViewSearchCell"), QStringList({ "Bern", "Basel" }));
    QList<TableViewCell *> searchCells;
    for (int row = 0; row < 2; ++row) {
        searchCells << screen->tableView()->cellForRow(row);
        EXPECT_EQ(searchCells.last()->style(), TableViewCell::Style::Default);
    }
    ScreenShot::save(&window, "ZRDataTableViewController-search");

    screen->narrowedTo.clear();
    QPushButton *cancel = bar.findChild<QPushButton *>();
    ASSERT_NE(cancel, nullptr);
    cancel->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(shownTitles(screen, "ZRDataTableViewCell"), QStringList({ "Ascona", "Bern", "Basel" }));
    EXPECT_EQ(screen->tableView()->cellForRow(0)->style(), TableViewCell::Style::Subtitle);

    // Both search cells are handed out again before a new one is made.
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(searchCells.removeOne(screen->getSearchCell())) << i;
    std::unique_ptr<ZRDataTableViewCell> fresh(screen->getSearchCell());
    EXPECT_EQ(fresh->reuseIdentifier(), "ZRDataTableViewSearchCell");
    EXPECT_EQ(fresh->style(), TableViewCell::Style::Default);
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

namespace {

// Screens of the kit with their own package where a test needs one.
using KitScreenBasesTest = PackageFixture;

QString titleViewText(ViewController *screen)
{
    auto *view = qobject_cast<ZRNavigationTitleView *>(screen->navigationItem()->titleView());
    return view ? view->title() : QStringLiteral("<no title view>");
}

// Each base screen takes its titles and tab picture from keys in the app's
// language: the navigation title from the resource key, its own (the tab's)
// title from the tab-title key, the packaged picture by name. The kit's
// plain screen also shows the resource text in a title view; given texts
// instead of keys, it shows the tab title there.
TEST_F(KitScreenBasesTest, BaseScreensTakeTitlesAndTabPictureFromKeys)
{
    const QString resource = QStringLiteral("1110-FaqModule");
    const QString tab = QStringLiteral("3506-SettingModule");
    const QString icon = QStringLiteral("60-GPSModuleIcon");
    const QImage picture = Image::named(icon).toImage();
    ASSERT_FALSE(picture.isNull());
    for (const char *language : { "en", "de" }) {
        Localization::shared().setLanguage(QLatin1String(language));
        ASSERT_NE(Localization::text(resource), Localization::text(tab));
        ZRTableViewControllerExt ext;
        ext.setResource(resource, tab, icon);
        ZRTableViewController table;
        table.setResource(resource, tab, icon);
        ZRViewController plain;
        plain.setResource(resource, tab, icon);
        for (ViewController *screen : std::initializer_list<ViewController *> { &ext, &table, &plain }) {
            EXPECT_EQ(screen->navigationItem()->title(), Localization::text(resource)) << language;
            EXPECT_EQ(screen->title(), Localization::text(tab)) << language;
            EXPECT_EQ(screen->tabBarItem()->image().toImage(), picture) << language;
        }
        EXPECT_EQ(titleViewText(&plain), Localization::text(resource)) << language;

        plain.setResourceText(QStringLiteral("Round of the day"), QStringLiteral("Scorecard"));
        EXPECT_EQ(plain.navigationItem()->title(), QStringLiteral("Round of the day"));
        EXPECT_EQ(plain.title(), QStringLiteral("Scorecard"));
        EXPECT_EQ(titleViewText(&plain), QStringLiteral("Scorecard"));
    }
}

// A table with a background picture draws it stretched over what it
// draws; without one it draws none.
TEST_F(KitScreenBasesTest, TheTablesBackgroundPictureFillsIt)
{
    const QString package
        = usePackage({ { QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.pinlore") } });
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Images")));
    // Red at the left, blue at the right, 10 x 4 pixels.
    QImage halves(10, 4, QImage::Format_RGB32);
    halves.fill(Qt::blue);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            halves.setPixelColor(x, y, Qt::red);
    ASSERT_TRUE(halves.save(package + QStringLiteral("/Images/Halves.png")));

    ZRTableView table;
    table.resize(200, 120);
    const auto drawn = [&table] { return table.viewport()->grab().toImage(); };
    QImage plain = drawn();
    EXPECT_NE(plain.pixelColor(40, 60), QColor(Qt::red));
    table.setBackgroundImage(QStringLiteral("Halves"));
    EXPECT_EQ(table.backgroundImage(), QStringLiteral("Halves"));
    const QImage shown = drawn();
    const QSize area = table.viewport()->size();
    for (const QPoint &at : { QPoint(2, 2), QPoint(area.width() / 4, area.height() / 2),
             QPoint(area.width() / 2 - 3, area.height() - 3) })
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::red)) << at.x() << "," << at.y();
    for (const QPoint &at : { QPoint(area.width() - 3, 2), QPoint(area.width() * 3 / 4, area.height() / 2),
             QPoint(area.width() / 2 + 3, area.height() - 3) })
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::blue)) << at.x() << "," << at.y();
}

// With the log switched on, a kit screen has the information button at
// its top left corner; it opens the log file in a document viewer, which
// has no such button of its own.
TEST_F(KitScreenBasesTest, TheLogButtonOpensTheLogWhileTheLogIsOn)
{
    usePackage({ { QStringLiteral("CFBundleIdentifier"), QStringLiteral("test.pinlore") },
        { QStringLiteral("ZRLogging"), true } });
    ZRLogging::start(false);
    ASSERT_TRUE(ZRLogging::isLoggingEnabled());
    ZRLogging::log(QStringLiteral("Round saved"));
    const bool animations = Animations::enabled();
    Animations::setEnabled(false);

    Window window;
    window.resize(390, 844);
    auto *screen = new ZRViewController;
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    QAbstractButton *button = screen->logButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->parentWidget(), screen->view());
    EXPECT_EQ(button->geometry(), QRect(1, 1, 20, 20));
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(screen->view()->childAt(10, 10), button) << "nothing covers it";
    ScreenShot::save(&window, QStringLiteral("ZRViewController-log"));

    button->click();
    auto *viewer = qobject_cast<ZRDocumentViewer *>(screen->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->filename(), ZRLogging::pathOfLogFile());
    EXPECT_EQ(viewer->logButton(), nullptr);
    EXPECT_TRUE(webtest::waitUntil([&] {
        return webtest::evaluate(
            viewer->webView(), QStringLiteral("document.body ? document.body.innerText : ''"))
            .toString()
            .contains(QStringLiteral("Round saved"));
    }));
    Animations::setEnabled(animations);
}

} // namespace
