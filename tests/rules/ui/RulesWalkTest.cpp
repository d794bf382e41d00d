#include "TestSandbox.h"

#include "../../platform/ui/WebPageTestSupport.h"
#include "AVPlayerControll.h"
#include "Animations.h"
#include "AppConfig.h"
#include "AppToolbar.h"
#include "BookItemViewController.h"
#include "Bundle.h"
#include "Button.h"
#include "ButtonView.h"
#include "CategoriesViewController.h"
#include "DatabaseFactory.h"
#include "DetailViewController.h"
#include "GameTypeViewController.h"
#include "JQWebBrowserViewController.h"
#include "KeyEvents.h"
#include "Localization.h"
#include "LocationViewController.h"
#include "LocationViewTableCell.h"
#include "LoopbackServer.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "NothingFoundLabel.h"
#include "NotificationCenter.h"
#include "PlayerView.h"
#include "PointerEvents.h"
#include "RuleSearchAhead.h"
#include "RuleSearchIndex.h"
#include "RuleSearchIndexBuilder.h"
#include "RulesConfig.h"
#include "RulesShell.h"
#include "RulesStore.h"
#include "RulesTestSupport.h"
#include "RulesYearManager.h"
#include "SampleRulePictures.h"
#include "Sandbox.h"
#include "ScreenShot.h"
#include "SearchBar.h"
#include "TabBarItem.h"
#include "VideoPlayer.h"
#include "WebView.h"
#include "Window.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cstdlib>

using namespace rulestest;

namespace {

// The shell as the rules screens see it: the 2023 content comes from the
// packaged feed when asked for.
class TestShell : public RulesShell
{
public:
    QString modulesReadyNotification() const override { return QStringLiteral("ModulesReadyNotification"); }
    bool isLaunchInProgress() const override { return launching; }
    void fetchLocationsWithCompletion(std::function<void()> completion) override
    {
        ++fetches;
        const auto dao = DatabaseFactory::sharedInstance().getDaoForModule(0);
        if (!dao->allLocations())
            fillFrom2023Feed(*dao, Sandbox::resources());
        completion();
    }
    void updatePriorityForImages(const QStringList &names) override { prioritized << names; }

    bool launching = false;
    int fetches = 0;
    QStringList prioritized;
};

QString pageText(BookItemViewController *pager, const QString &script)
{
    return webtest::evaluate(pager->bookItemView()->webView()->webView(), script).toString();
}

// Waits until the page shows the title.
bool showsTitle(BookItemViewController *pager, const QString &title)
{
    return webtest::waitUntil([&] {
        return pageText(pager,
                   "document.querySelector('h1') ? "
                   "document.querySelector('h1').textContent : ''")
            == title;
    });
}

// Waits until the engine holds the page the pager generated last, loaded
// whole. The end of a load is no such sign: a refused link's navigation
// ends as a failed load, which can arrive after the next page started.
bool showsItsLastPage(BookItemViewController *pager)
{
    WebView *view = pager->bookItemView()->webView()->webView();
    return webtest::waitUntil([&] {
        return pageText(pager, "location.href + ' ' + document.readyState")
            == view->pageUrl().toString(QUrl::FullyEncoded) + " complete";
    });
}

template <class Screen> Screen *top(Window &window)
{
    ViewController *screen = window.topMostViewController();
    if (auto *navigation = qobject_cast<NavigationController *>(screen))
        screen = navigation->topViewController();
    return qobject_cast<Screen *>(screen);
}

// Taps the list row showing the title; false when none shows it.
bool tapTitle(TableView *table, const QString &title)
{
    for (int row = 0; row < table->rowCount(); ++row) {
        auto *cell = qobject_cast<LocationViewTableCell *>(table->cellForRow(row));
        if (cell && cell->label() == title) {
            table->tapRow(row);
            return true;
        }
    }
    return false;
}

// How many pixels of the widget are light: white text on the rule book's
// navy has some, dark text none.
int lightPixels(QWidget *widget)
{
    const QImage shown = widget->grab().toImage();
    int light = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x)
            light += qGray(shown.pixel(x, y)) > 200;
    }
    return light;
}

// How many pixels of a rule book button, beside its title, are not its
// picture stretched over the button: the symbol at the left, the end at
// the right; opaque pixels of the picture only.
int pixelsNotShowingThePicture(QWidget *button, const QString &picture)
{
    const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage whole(Bundle::pathForPicture(picture));
    const QImage expected = whole.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                .convertToFormat(QImage::Format_ARGB32);
    int off = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const bool besideTitle = x < 78 || x >= shown.width() - 18;
            const QRgb want = expected.pixel(x, y);
            const QRgb got = shown.pixel(x, y);
            if (besideTitle && qAlpha(want) == 255
                && (std::abs(qRed(want) - qRed(got)) > 40 || std::abs(qGreen(want) - qGreen(got)) > 40
                    || std::abs(qBlue(want) - qBlue(got)) > 40))
                ++off;
        }
    }
    return off;
}

// Opens a rule through the locations search.
bool openBySearch(LocationViewController *locations, const QString &title)
{
    locations->searchBar()->setText(title);
    locations->searchBarTextDidChange(locations->searchBar(), title);
    // Until the store's search index is ready, the rows come from a worker.
    return webtest::waitUntil([&] { return !locations->isSearching(); })
        && tapTitle(locations->tableView(), title);
}

QString en(const char *key)
{
    return Localization::text(QString::fromUtf8(key));
}

} // namespace

// Escape as the keyboard gives it: to the widget with the focus, else to
// the window.
void pressEscape(Window &window)
{
    QWidget *focus = QApplication::focusWidget();
    QWidget *target = focus && focus->window() == &window ? focus : &window;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
}

class RulesWalkTest : public TestSandbox
{
protected:
    // The tips of the first category, in a window of their own.
    DetailViewController *openFirstTipsCategory()
    {
        m_window = std::make_unique<Window>();
        auto *tips = new CategoriesViewController;
        m_window->setRootViewController(new NavigationController(tips));
        m_window->makeKeyAndVisible();
        tips->tableView()->tapRow(0);
        QApplication::processEvents();
        return top<DetailViewController>(*m_window);
    }

    void SetUp() override
    {
        TestSandbox::SetUp();
        RulesYearManager::registerDefaults();
        RulesYearManager::setSelectedRulesYear(2);
        writeSampleRulePictures(Sandbox::pictures());
        DatabaseFactory::sharedInstance().setLegacyImportStarter(
            [](int, int, const QString &, DatabaseFactoryMessageProtocol *) {});
        DatabaseFactory::sharedInstance().setLanguageProvider([](int) { return 1; });
        Localization::shared().setLanguage("en");
        RulesShell::install(&m_shell);
        m_window = std::make_unique<Window>();
    }

    void TearDown() override
    {
        m_window.reset();
        RulesShell::install(nullptr);
        TestSandbox::TearDown();
    }

    GameTypeViewController *openHome()
    {
        auto *home = new GameTypeViewController;
        home->setModule(0);
        m_window->setRootViewController(new NavigationController(home));
        m_window->makeKeyAndVisible();
        return home;
    }

    // Rule 12 opened from the locations' search, its video shown over it;
    // null when a step failed.
    BookItemViewController *openVideoOfRuleTwelve()
    {
        openHome()->buttonStroke()->click();
        if (!openBySearch(top<LocationViewController>(*m_window), en("R23_12_TitleStroke")))
            return nullptr;
        auto *pager = top<BookItemViewController>(*m_window);
        if (!pager || !showsTitle(pager, en("R23_12_TitleStroke"))
            || !webtest::click(pager->bookItemView()->webView()->webView(), "#videocontrol a"))
            return nullptr;
        return webtest::waitUntil([&] { return pager->isVideoShown(); }) ? pager : nullptr;
    }

    TestShell m_shell;
    std::unique_ptr<Window> m_window;
};

TEST_F(RulesWalkTest, HomeStrokePlayLocationRulePagingAndMatchPlay)
{
    GameTypeViewController *home = openHome();
    EXPECT_EQ(home->versionLabel()->text(), en("2436-LabelVersion") + " 2023");
    EXPECT_EQ(home->reliefPicture(), "Rules2019_ButtonRelief");
    EXPECT_EQ(home->videoPicture(), "Rules_Button_link");
    EXPECT_EQ(home->buttonVideo()->title(), en("2023RuleChangesButton"));
    EXPECT_EQ(m_shell.fetches, 1);
    // The tab keeps its picture once the home screen has loaded.
    EXPECT_FALSE(home->tabBarItem()->image().isNull());
    // The continuation runs 0.4 s after the appearance.
    EXPECT_TRUE(webtest::waitUntil([&] { return home->continuationCount() == 1; }));
    EXPECT_TRUE(webtest::waitUntil([&] { return !home->isOverlayShown(); }));
    ScreenShot::save(m_window.get(), "GameTypeViewController");
    // Each button shows its own picture, stretched over it.
    EXPECT_LT(pixelsNotShowingThePicture(home->buttonStroke(), "Rules_ButtonStroke"), 40);
    EXPECT_LT(pixelsNotShowingThePicture(home->buttonMatch(), "Rules_ButtonMatchPlay"), 40);
    EXPECT_GT(pixelsNotShowingThePicture(home->buttonMatch(), "Rules_ButtonStroke"), 200);

    // The stroke play button takes its touch through the view over it.
    ButtonView *strokeTouch = home->touchView(1);
    ASSERT_NE(strokeTouch, nullptr);
    EXPECT_EQ(strokeTouch->geometry(), home->buttonStroke()->rect());
    EXPECT_EQ(home->touchView(4), nullptr);
    PointerEvents::mouse(strokeTouch, QEvent::MouseButtonPress, QPointF(20, 20));
    PointerEvents::mouse(strokeTouch, QEvent::MouseButtonRelease, QPointF(20, 20));
    EXPECT_EQ(m_shell.gameType(), 2);
    auto *locations = top<LocationViewController>(*m_window);
    ASSERT_NE(locations, nullptr);
    ASSERT_EQ(locations->locations().size(), 4u);
    auto *first = qobject_cast<LocationViewTableCell *>(locations->tableView()->cellForRow(0));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->label(), en("R23_Loc_TeeingArea"));
    EXPECT_EQ(first->bandColor().rgb(), QColor(30, 54, 81).rgb());
    EXPECT_NEAR(first->bandColor().alphaF(), 0.9, 0.001);
    ScreenShot::save(m_window.get(), "LocationViewController");

    locations->tableView()->tapRow(0);
    auto *list = top<DetailViewController>(*m_window);
    ASSERT_NE(list, nullptr);
    // Teeing area by subtitle id: 2 (rules 1 and 4), 10 (rule 2), 11 (rule
    // 3). The ordering ids (1: 0, 4: 1, 2: 2, 3: 3) keep each section as it
    // is and place the whole list as listed, so the rule page pages through
    // the rules in the order the list shows them.
    const auto ids = [](const std::vector<rules::BookItemSummary> &items) {
        QList<qint64> list;
        for (const auto &item : items)
            list << item.id.value_or(-1);
        return list;
    };
    EXPECT_EQ(ids(list->allItems()), (QList<qint64> { 1, 4, 2, 3 }));
    EXPECT_EQ(ids(list->getSortedBookItems()), (QList<qint64> { 1, 4, 2, 3 }));
    ScreenShot::save(m_window.get(), "DetailViewController");

    // Rows: title, 1, 4, title, 2, title, 3. The first rule of the list has
    // a next rule and no previous one.
    list->tableView()->tapRow(1);
    auto *pager = top<BookItemViewController>(*m_window);
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(showsTitle(pager, en("R23_1_TitleStroke")));
    AppToolbar *toolbar = pager->bookItemView()->toolbar();
    EXPECT_FALSE(toolbar->isPrevVisible());
    EXPECT_TRUE(toolbar->isNextVisible());
    EXPECT_EQ(toolbar->gameTypeSegment(), 0);
    ScreenShot::save(m_window.get(), "BookItemViewController");

    // Paging through the location as listed, without wrap-around.
    pager->prevItem();
    EXPECT_EQ(pager->currentNumber(), 0);
    for (const char *title : { "R23_4_TitleStroke", "R23_2_TitleStroke", "R23_3_TitleStroke" }) {
        pager->nextItem();
        ASSERT_TRUE(showsTitle(pager, en(title))) << title;
    }
    EXPECT_TRUE(pageText(pager, "String(document.querySelectorAll('#slideshow').length)") == "1");
    EXPECT_FALSE(toolbar->isNextVisible());
    EXPECT_TRUE(toolbar->isPrevVisible());
    pager->nextItem();
    EXPECT_EQ(pager->currentNumber(), 3);
    for (const char *title : { "R23_2_TitleStroke", "R23_4_TitleStroke", "R23_1_TitleStroke" }) {
        pager->prevItem();
        ASSERT_TRUE(showsTitle(pager, en(title))) << title;
    }
    EXPECT_FALSE(toolbar->isPrevVisible());
    // The drawn big picture comes from the page's origin and shows at the
    // page's width.
    EXPECT_TRUE(pager->bookItemView()->lastHtml().contains("src=\"/rulepage-"));
    EXPECT_TRUE(webtest::waitUntil([&] {
        return pageText(pager, "String(document.getElementById('bigImage').naturalWidth)")
            == QString::number(pager->bookItemView()->width());
    }));
    // A page turn slides; the first page did not.
    EXPECT_GE(pager->bookItemView()->webView()->slideCount(), 6);

    // Match play and back: titles follow, the slide does not.
    const int slides = pager->bookItemView()->webView()->slideCount();
    toolbar->selectSegment(1);
    ASSERT_TRUE(showsTitle(pager, en("R23_1_TitleMatch")));
    EXPECT_TRUE(pageText(pager, "document.body.textContent").contains(en("R23_1_TextMatch")));
    toolbar->selectSegment(0);
    ASSERT_TRUE(showsTitle(pager, en("R23_1_TitleStroke")));
    EXPECT_EQ(pager->bookItemView()->webView()->slideCount(), slides);
    // The picture text follows too, and the pictures of the page were asked
    // for first.
    EXPECT_TRUE(m_shell.prioritized.contains("big_001-1.png"));

    // Turning to landscape: the landscape page of the same rule, no slide,
    // a 30-point bar with the wider insets.
    m_window->resize(844, 390);
    ASSERT_TRUE(
        webtest::waitUntil([&] { return pager->bookItemView()->lastHtml().contains("float: right"); }));
    ASSERT_TRUE(showsTitle(pager, en("R23_1_TitleStroke")));
    EXPECT_EQ(pager->bookItemView()->webView()->slideCount(), slides);
    EXPECT_EQ(toolbar->height(), 30);
    EXPECT_EQ(toolbar->backInset(), 48);
    m_window->resize(390, 844);

    // The back item names where it goes; Escape does what it does, wherever
    // the focus is (here in the page).
    auto *back = toolbar->findChild<Button *>("backButton");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->title(), en("253-ButtonBack"));
    EXPECT_EQ(back->shownTitle(), en("253-ButtonBack"));
    for (QWidget *other : toolbar->findChildren<QWidget *>()) {
        if (other != back && other->parentWidget() == toolbar && other->isVisible()) {
            EXPECT_FALSE(back->geometry().intersects(other->geometry())) << other->metaObject()->className();
        }
    }
    pressEscape(*m_window);
    ASSERT_TRUE(webtest::waitUntil([&] { return top<DetailViewController>(*m_window) == list; }));
    EXPECT_EQ(top<DetailViewController>(*m_window), list);
    EXPECT_EQ(m_shell.supportedOrientationMask(), 2);
}

TEST_F(RulesWalkTest, EveryKindOfInPageLink)
{
    openHome()->buttonStroke()->click();
    auto *locations = top<LocationViewController>(*m_window);
    ASSERT_NE(locations, nullptr);
    ASSERT_TRUE(openBySearch(locations, en("R23_12_TitleStroke")));
    auto *pager = top<BookItemViewController>(*m_window);
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(showsTitle(pager, en("R23_12_TitleStroke")));
    auto *navigation = pager->navigationController();
    // Clicks a link with the mouse once the page (shown again after each
    // return) has it.
    const auto click = [&](const char *href) {
        SCOPED_TRACE(href);
        const QString selector = QString("a[href=\"%1\"]").arg(href);
        const QString anchor = "document.querySelector(" + webtest::jsString(selector) + ")";
        ASSERT_TRUE(webtest::waitUntil([&] { return pageText(pager, anchor + " ? 'yes' : ''") == "yes"; }));
        ASSERT_TRUE(webtest::click(pager->bookItemView()->webView()->webView(), selector));
    };

    // Two "=" signs: not a rule link, nothing opens, the page stays.
    click("rule_id=13=extra");
    webtest::settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1);
    EXPECT_EQ(m_window->topMostViewController(), navigation);

    // The video link shows the packaged video of rule 12 over the page;
    // putting it away leaves the page as it was.
    click("playVideo=12");
    EXPECT_TRUE(webtest::waitUntil([&] { return pager->isVideoShown(); }));
    pager->videoPlayerFinishedPlaying();
    EXPECT_FALSE(pager->isVideoShown());
    EXPECT_TRUE(showsTitle(pager, en("R23_12_TitleStroke")));

    // A rule link pushes the rule, which pages through its own location.
    click("rule_id=13");
    ASSERT_TRUE(webtest::waitUntil([&] { return navigation->viewControllers().size() == 2; }));
    auto *linked = qobject_cast<BookItemViewController *>(navigation->topViewController());
    ASSERT_NE(linked, nullptr);
    EXPECT_FALSE(linked->calledFromPortrait());
    ASSERT_TRUE(showsTitle(linked, en("R23_13_TitleStroke")));
    EXPECT_EQ(linked->currentNumber(), 1); // 12, 13, 14, 15 by id
    EXPECT_TRUE(linked->bookItemView()->toolbar()->isPrevVisible());
    EXPECT_TRUE(pageText(linked, "document.body.innerHTML").contains("<li"));
    // A pushed rule page hides the navigation bar: Escape goes back all the same.
    pressEscape(*m_window);
    ASSERT_TRUE(webtest::waitUntil([&] { return navigation->topViewController() == pager; }));
    EXPECT_EQ(navigation->topViewController(), pager);
    // Back on the page: the same rule again, without a slide.
    const int slides = pager->bookItemView()->webView()->slideCount();
    ASSERT_TRUE(showsItsLastPage(pager));
    EXPECT_EQ(pager->bookItemView()->webView()->slideCount(), slides);

    // A location link presents that location's rule list.
    click("section=Putting%20Green");
    ASSERT_TRUE(webtest::waitUntil([&] { return top<DetailViewController>(*m_window) != nullptr; }));
    auto *section = top<DetailViewController>(*m_window);
    EXPECT_EQ(section->locationName(), "Putting Green");
    // Every rule of the green, rule 12 (subtitle "07") among them.
    EXPECT_EQ(section->allItems().size(), 4u);
    section->quit();
    ASSERT_EQ(top<BookItemViewController>(*m_window), pager);
    ASSERT_TRUE(showsItsLastPage(pager));

    // An outside address opens in the in-app browser.
    click("https://example.org/sample-rules");
    ASSERT_TRUE(webtest::waitUntil([&] { return top<JQWebBrowserViewController>(*m_window) != nullptr; }));
    EXPECT_EQ(
        top<JQWebBrowserViewController>(*m_window)->request(), QUrl("https://example.org/sample-rules"));
}

TEST_F(RulesWalkTest, VideoLinkShowsThePackagedVideoOverThePage)
{
    // The package's videos list names its sample video of rule 12.
    openHome()->buttonStroke()->click();
    ASSERT_TRUE(openBySearch(top<LocationViewController>(*m_window), en("R23_12_TitleStroke")));
    auto *pager = top<BookItemViewController>(*m_window);
    ASSERT_TRUE(showsTitle(pager, en("R23_12_TitleStroke")));
    EXPECT_FALSE(pager->isVideoShown());
    // No player before the first video: making one loads the media framework.
    EXPECT_EQ(pager->playerView(), nullptr);
    // The camera shows whole, at its size, inside the page's visible part.
    const QVariantList camera = webtest::evaluate(pager->bookItemView()->webView()->webView(),
        "(function () { var r = document.getElementById('btnVideo').getBoundingClientRect();"
        " var d = document.documentElement;"
        " return [r.left, r.top, r.right, r.bottom, d.clientWidth, d.clientHeight]; })()")
                                    .toList();
    ASSERT_EQ(camera.size(), 6);
    EXPECT_EQ(camera[2].toDouble() - camera[0].toDouble(), 43);
    EXPECT_EQ(camera[3].toDouble() - camera[1].toDouble(), 35);
    EXPECT_GE(camera[0].toDouble(), 0);
    EXPECT_GE(camera[1].toDouble(), 0);
    EXPECT_LE(camera[2].toDouble(), camera[4].toDouble());
    EXPECT_LE(camera[3].toDouble(), camera[5].toDouble());
    ASSERT_TRUE(webtest::click(pager->bookItemView()->webView()->webView(), "#videocontrol a"));
    EXPECT_TRUE(webtest::waitUntil([&] { return pager->isVideoShown(); }));
    EXPECT_EQ(pager->videoFile(), Sandbox::resources() + "/Videos/rule12.webm");
    // The page underneath stays; Done puts the surface away.
    EXPECT_TRUE(showsTitle(pager, en("R23_12_TitleStroke")));
    pager->videoPlayerFinishedPlaying();
    EXPECT_FALSE(pager->isVideoShown());

    // A video that plays to its end puts the surface away by itself, so the
    // page is never left covered by the last frame.
    ASSERT_TRUE(webtest::click(pager->bookItemView()->webView()->webView(), "#videocontrol a"));
    ASSERT_TRUE(webtest::waitUntil([&] { return pager->isVideoShown(); }));
    VideoPlayer *player = pager->playerView()->player();
    ASSERT_TRUE(webtest::waitUntil([&] { return player->duration() > 0; }));
    player->seek(player->duration() - 300);
    EXPECT_TRUE(webtest::waitUntil([&] { return !pager->isVideoShown(); }, 10000));
    EXPECT_TRUE(showsTitle(pager, en("R23_12_TitleStroke")));
}

// After its video link was used (a click into the page, then Done on the
// video's panel), the keys are inside the page: the first Escape still
// leaves the rule page.
TEST_F(RulesWalkTest, EscapeLeavesTheRulePageAfterItsVideo)
{
    BookItemViewController *pager = openVideoOfRuleTwelve();
    ASSERT_TRUE(pager);
    WebView *page = pager->bookItemView()->webView()->webView();
    // Done as a pointer presses it: the button takes the focus, and gives
    // it back to the page when the panel goes.
    QPushButton *done = pager->playerView()->conttrollView()->doneButton();
    done->setFocus(Qt::MouseFocusReason);
    done->click();
    ASSERT_TRUE(webtest::waitUntil([&] { return !pager->isVideoShown(); }, 10000));
    page->inputWidget()->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(webtest::waitUntil([&] { return page->inputWidget()->hasFocus(); }));
    pressEscape(*m_window);
    EXPECT_TRUE(webtest::waitUntil([&] { return top<LocationViewController>(*m_window) != nullptr; }))
        << "Escape stayed in the page";
}

// One Escape while the video plays puts the video away and leaves the page
// as it was; the next Escape leaves the page. One key, one step back.
TEST_F(RulesWalkTest, EscapeWhileAVideoPlaysPutsOnlyTheVideoAway)
{
    BookItemViewController *pager = openVideoOfRuleTwelve();
    ASSERT_TRUE(pager);
    VideoPlayer *player = pager->playerView()->player();
    ASSERT_TRUE(webtest::waitUntil([&] { return player->isPlaying(); }));

    pressEscape(*m_window);
    EXPECT_TRUE(webtest::waitUntil([&] { return !pager->isVideoShown(); }, 10000));
    EXPECT_FALSE(player->isPlaying());
    webtest::settle();
    EXPECT_EQ(top<BookItemViewController>(*m_window), pager) << "the page went with its video";
    EXPECT_TRUE(showsTitle(pager, en("R23_12_TitleStroke")));

    pressEscape(*m_window);
    EXPECT_TRUE(webtest::waitUntil([&] { return top<LocationViewController>(*m_window) != nullptr; }))
        << "the second Escape stayed in the page";
}

TEST_F(RulesWalkTest, SearchInBothEditions)
{
    auto search = [&](int edition, int gameType, const QString &text) {
        RulesYearManager::setSelectedRulesYear(edition);
        m_window = std::make_unique<Window>();
        GameTypeViewController *home = openHome();
        (gameType == 2 ? home->buttonStroke() : home->buttonMatch())->click();
        auto *locations = top<LocationViewController>(*m_window);
        locations->searchBar()->setText(text);
        locations->searchBarTextDidChange(locations->searchBar(), text);
        EXPECT_TRUE(webtest::waitUntil([&] { return !locations->isSearching(); }));
        QList<qint64> ids;
        for (const auto &item : locations->bookItems())
            ids << item.id.value_or(-1);
        return std::make_pair(locations, ids);
    };
    // 2019: case-insensitive; a match-play search also looks in the stroke
    // texts, a stroke-play search not in the match texts.
    EXPECT_EQ(search(1, 2, "provisional ball").second, (QList<qint64> { 20 }));
    EXPECT_EQ(search(1, 2, "SPRINKLER").second, (QList<qint64> { 21 }));
    EXPECT_EQ(search(1, 2, "announce").second, (QList<qint64> {}));
    EXPECT_EQ(search(1, 1, "announce").second, (QList<qint64> { 20 }));
    // 2023: the translated texts, ignoring case as in 2019 ("Marking the
    // ball", "Sprinkler head" typed in lower case); accents count.
    EXPECT_EQ(search(2, 2, "Sprinkler").second, (QList<qint64> { 21 }));
    EXPECT_EQ(search(2, 2, "sprinkler").second, (QList<qint64> { 21 }));
    EXPECT_EQ(search(2, 2, "marking").second, (QList<qint64> { 12 }));
    EXPECT_EQ(search(2, 1, "MARKING THE BALL").second, (QList<qint64> { 12 }));
    EXPECT_EQ(search(2, 1, "Sprinkler").second, (QList<qint64> { 21 })); // only a stroke text holds it
    auto [screen, ids] = search(2, 2, "ball");
    EXPECT_FALSE(ids.isEmpty());
    EXPECT_TRUE(screen->isSearchResult());
    // Sections by location, in the order of their first hit.
    EXPECT_EQ(screen->subtitles().first(), en("R23_Loc_TeeingArea"));
    ScreenShot::save(m_window.get(), "LocationViewController_Search");

    // German texts: case folds over umlauts, but accents are part of the
    // word (2019 store); the 2023 edition searches the German translations.
    Localization::shared().setLanguage("de");
    DatabaseFactory::sharedInstance().setLanguageProvider([](int) { return 3; });
    EXPECT_EQ(search(1, 2, "übungsschläge").second, (QList<qint64> { 1 }));
    EXPECT_EQ(search(1, 2, "UBUNGSSCHLAGE").second, (QList<qint64> {}));
    EXPECT_EQ(search(1, 1, "grün").second, (QList<qint64> { 12 }));
    const QString german = Localization::text("R23_1_TitleStroke");
    ASSERT_NE(german, "R23_1_TitleStroke");
    EXPECT_EQ(search(2, 2, german).second, (QList<qint64> { 1 }));
    EXPECT_EQ(search(2, 2, german.toUpper()).second, (QList<qint64> { 1 }));
    Localization::shared().setLanguage("en");
    DatabaseFactory::sharedInstance().setLanguageProvider([](int) { return 1; });

    // A hit opens the rule page over all hits, at that hit.
    auto [again, hits] = search(2, 2, "ball");
    again->tableView()->tapRow(1);
    auto *pager = top<BookItemViewController>(*m_window);
    ASSERT_NE(pager, nullptr);
    EXPECT_EQ(int(pager->bookItems()->size()), hits.size());
    EXPECT_EQ(pager->currentNumber(), 0);
    EXPECT_EQ(m_shell.supportedOrientationMask(), 30);
}

// What a golfer meets in English and in German: rule 12 (its subtitle id
// stored as "07") in its location's list and found by both searches; a
// search without hits says so; spaces alone search nothing.
TEST_F(RulesWalkTest, EveryRuleIsFoundAndASearchWithoutHitsSaysSo)
{
    const auto ids = [](const std::vector<rules::BookItemSummary> &items) {
        QList<qint64> list;
        for (const auto &item : items)
            list << item.id.value_or(-1);
        return list;
    };
    const struct
    {
        const char *language;
        int store;
    } runs[] { { "en", 1 }, { "de", 3 } };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.language);
        const QString language = QLatin1String(run.language);
        Localization::shared().setLanguage(language);
        const int store = run.store;
        DatabaseFactory::sharedInstance().setLanguageProvider([store](int) { return store; });
        m_window = std::make_unique<Window>();
        openHome()->buttonStroke()->click();
        auto *locations = top<LocationViewController>(*m_window);
        ASSERT_NE(locations, nullptr);
        ScreenShot::save(m_window.get(), "LocationViewController_" + language);

        // The green lists its four rules: "On the green" (3), then "Videos"
        // (07) with rule 12, each section under its own title.
        ASSERT_TRUE(tapTitle(locations->tableView(), en("R23_Loc_PuttingGreen")));
        auto *list = top<DetailViewController>(*m_window);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(ids(list->allItems()), (QList<qint64> { 13, 14, 15, 12 }));
        ASSERT_EQ(list->sections().size(), 2u);
        EXPECT_EQ(list->subTitleForId(list->sections()[0].key), en("R23_Sub_Onthegreen"));
        EXPECT_EQ(list->subTitleForId(list->sections()[1].key), en("R23_Sub_Videos"));
        ScreenShot::save(m_window.get(), "DetailViewController_PuttingGreen_" + language);

        const auto searchList = [&](const QString &text) {
            list->searchBar()->setText(text);
            list->searchBarTextDidChange(list->searchBar(), text);
            return ids(list->allItems());
        };
        EXPECT_EQ(searchList("Marking"), (QList<qint64> { 12 }));
        EXPECT_TRUE(list->nothingFoundLabel()->isHidden());
        EXPECT_EQ(searchList("markres"), (QList<qint64> {}));
        EXPECT_FALSE(list->nothingFoundLabel()->isHidden());
        EXPECT_EQ(list->nothingFoundLabel()->text(), en("RulesSearchNothingFound"));
        EXPECT_GT(lightPixels(list->nothingFoundLabel()), 20);
        ScreenShot::save(m_window.get(), "DetailViewController_NothingFound_" + language);
        EXPECT_EQ(searchList("   "), (QList<qint64> { 13, 14, 15, 12 }));
        EXPECT_TRUE(list->nothingFoundLabel()->isHidden());
        list->navigationController()->popViewController(false);
        ASSERT_EQ(top<LocationViewController>(*m_window), locations);

        // The locations search: while it runs no line shows; once it
        // answered without hits, the line does.
        const auto searchAll = [&](const QString &text) {
            locations->searchBar()->setText(text);
            locations->searchBarTextDidChange(locations->searchBar(), text);
            EXPECT_TRUE(webtest::waitUntil([&] { return !locations->isSearching(); }));
            return ids(locations->bookItems());
        };
        EXPECT_EQ(searchAll("Marking"), (QList<qint64> { 12 }));
        EXPECT_TRUE(locations->nothingFoundLabel()->isHidden());
        ScreenShot::save(m_window.get(), "LocationViewController_Search_" + language);
        for (const char *nothing : { "markres", "14.3" }) {
            searchAll(QLatin1String(nothing));
            EXPECT_TRUE(locations->isSearchResult()) << nothing;
            EXPECT_EQ(locations->hitCount(), 0u) << nothing;
            EXPECT_FALSE(locations->nothingFoundLabel()->isHidden()) << nothing;
        }
        EXPECT_EQ(locations->nothingFoundLabel()->text(), en("RulesSearchNothingFound"));
        EXPECT_GT(lightPixels(locations->nothingFoundLabel()), 20);
        ScreenShot::save(m_window.get(), "LocationViewController_NothingFound_" + language);
        searchAll("  ");
        EXPECT_FALSE(locations->isSearchResult());
        EXPECT_EQ(locations->locations().size(), 4u);
        EXPECT_TRUE(locations->nothingFoundLabel()->isHidden());
    }
    Localization::shared().setLanguage("en");
    DatabaseFactory::sharedInstance().setLanguageProvider([](int) { return 1; });
}

// "Rule Changes 2023" opens the page the setting names, in the app's
// language: the run command's loopback services serve it, and it loads
// under their test certificate.
TEST_F(RulesWalkTest, RuleChangesOpenTheServedPageInTheAppsLanguage)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    AppConfig::shared().setOverride(
        RulesConfig::kRuleChangesUrl, server.baseUrl() + QStringLiteral("/rule-changes/{language}/"));
    const struct
    {
        const char *language, *title;
    } runs[] { { "en", "Rule changes 2023 (sample)" }, { "de", "Regeländerungen 2023 (Beispiel)" } };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.language);
        Localization::shared().setLanguage(QLatin1String(run.language));
        m_window = std::make_unique<Window>();
        openHome()->buttonVideo()->click();
        auto *browser = top<JQWebBrowserViewController>(*m_window);
        ASSERT_NE(browser, nullptr);
        EXPECT_EQ(browser->request(),
            QUrl(server.baseUrl() + QStringLiteral("/rule-changes/%1/").arg(QLatin1String(run.language))));
        // A page refused (an untrusted certificate) never gets its title.
        ASSERT_TRUE(webtest::waitUntil(
            [&] { return browser->webView()->title() == QString::fromUtf8(run.title); }, 40000));
        ScreenShot::save(
            m_window.get(), QStringLiteral("RuleChangesPage-%1").arg(QLatin1String(run.language)));
    }
    Localization::shared().setLanguage("en");

    // Without the setting the address comes from the texts.
    AppConfig::shared().clearOverrides();
    EXPECT_EQ(GameTypeViewController::ruleChangesAddress(), QUrl(en("2023RulesChangesUrl")));
}

// Screens the rules present over themselves close with Escape, also with
// the keys in a web page: the rule changes in the in-app browser, and the
// section list a rule page's link opens (back to the page).
TEST_F(RulesWalkTest, PresentedRuleScreensCloseWithEscape)
{
    LoopbackServer server;
    ASSERT_TRUE(server.start());
    AppConfig::shared().setOverride(
        RulesConfig::kRuleChangesUrl, server.baseUrl() + QStringLiteral("/rule-changes/{language}/"));
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(QLatin1String(language));
        m_window = std::make_unique<Window>();
        GameTypeViewController *home = openHome();
        ASSERT_TRUE(KeyEvents::activate(m_window.get()));
        home->buttonVideo()->click();
        auto *browser = top<JQWebBrowserViewController>(*m_window);
        ASSERT_NE(browser, nullptr);
        ASSERT_TRUE(webtest::waitUntil([&] { return !browser->webView()->title().isEmpty(); }, 40000));
        browser->webView()->setFocus(Qt::MouseFocusReason);
        webtest::settle();
        KeyEvents::press(m_window.get(), Qt::Key_Escape);
        EXPECT_TRUE(webtest::waitUntil(
            [&] { return m_window->topMostViewController() == m_window->rootViewController(); }, 20000))
            << "the browser stayed";

        home->buttonStroke()->click();
        auto *locations = top<LocationViewController>(*m_window);
        ASSERT_NE(locations, nullptr);
        ASSERT_TRUE(openBySearch(locations, Localization::text("R23_12_TitleStroke")));
        auto *pager = top<BookItemViewController>(*m_window);
        ASSERT_NE(pager, nullptr);
        ASSERT_TRUE(showsItsLastPage(pager));
        // The English sample page links to the green; the German one does
        // not, and the section opens as its link would.
        const QString link = QStringLiteral("a[href=\"section=Putting%20Green\"]");
        if (QLatin1String(language) == QLatin1String("en"))
            ASSERT_TRUE(webtest::click(pager->bookItemView()->webView()->webView(), link));
        else
            pager->showSection(QStringLiteral("Putting Green"));
        ASSERT_TRUE(webtest::waitUntil([&] { return top<DetailViewController>(*m_window) != nullptr; }));
        webtest::settle();
        ScreenShot::save(
            m_window.get(), QStringLiteral("DetailViewController_FromLink_%1").arg(QLatin1String(language)));
        KeyEvents::press(m_window.get(), Qt::Key_Escape);
        EXPECT_TRUE(webtest::waitUntil([&] { return top<BookItemViewController>(*m_window) == pager; }))
            << "the section list stayed";
    }
    Localization::shared().setLanguage("en");
    AppConfig::shared().clearOverrides();
}

// The cells of a screenful of results are made while nobody types; the
// first search shows its rows in them, and a click on one opens its rule.
TEST_F(RulesWalkTest, SearchRowsUseCellsMadeAhead)
{
    openHome()->buttonStroke()->click();
    auto *locations = top<LocationViewController>(*m_window);
    ASSERT_NE(locations, nullptr);
    TableView *table = locations->tableView();
    const auto waiting = [&] { return table->reusableCellCount(DetailViewTableCell::kReuseIdentifier); };
    ASSERT_TRUE(webtest::waitUntil([&] { return waiting() > 0; }));
    const int ahead = waiting();
    const int headersAhead = table->reusableCellCount(RuleSectionHeaderCell::kReuseIdentifier);
    EXPECT_GE(ahead, table->viewport()->height() / table->rowHeight());
    EXPECT_EQ(headersAhead, ahead);

    const QString title = en("R23_12_TitleStroke");
    locations->searchBar()->setText(title);
    locations->searchBarTextDidChange(locations->searchBar(), title);
    ASSERT_TRUE(webtest::waitUntil([&] { return !locations->isSearching(); }));
    ASSERT_EQ(locations->hitCount(), 1u);
    // One title row and one rule row, both from the cells made ahead.
    EXPECT_EQ(waiting(), ahead - 1);
    EXPECT_EQ(table->reusableCellCount(RuleSectionHeaderCell::kReuseIdentifier), headersAhead - 1);
    auto *cell = qobject_cast<DetailViewTableCell *>(table->cellForRow(1));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->label(), title);
    PointerEvents::mouse(cell, QEvent::MouseButtonPress, QPointF(150, 40));
    PointerEvents::mouse(cell, QEvent::MouseButtonRelease, QPointF(150, 40));
    auto *pager = top<BookItemViewController>(*m_window);
    ASSERT_NE(pager, nullptr);
    ASSERT_TRUE(pager->bookItems());
    EXPECT_EQ(pager->bookItems()->size(), 1u);
}

// A search index prepared while the list shows (content or translations
// changed, start-up ended) is opened by the list as soon as it is ready,
// not by the next key press.
TEST_F(RulesWalkTest, AnIndexPreparedWhileTheListShowsIsOpenedBeforeAnyoneTypes)
{
    openHome()->buttonStroke()->click();
    auto *locations = top<LocationViewController>(*m_window);
    ASSERT_NE(locations, nullptr);
    const auto store = DatabaseFactory::sharedInstance().managedObjectContextForModule(0);
    ASSERT_TRUE(store);
    const auto holdsTheNewestIndex = [&] {
        return !RuleSearchIndexBuilder::isPreparing(store->path()) && store->searchIndex()
            && store->searchIndex()->isOpen()
            && store->searchIndexGeneration() == RuleSearchIndexBuilder::generation();
    };
    ASSERT_TRUE(webtest::waitUntil(holdsTheNewestIndex));
    const quint64 before = RuleSearchIndexBuilder::generation();
    RuleSearchAhead::prepareModule(0);
    EXPECT_TRUE(webtest::waitUntil([&] { return RuleSearchIndexBuilder::generation() > before; }));
    EXPECT_TRUE(webtest::waitUntil(holdsTheNewestIndex));
    EXPECT_TRUE(locations->searchBar()->text().isEmpty());
}

// Escape with the focus in the rule book's search field goes back to the
// rules home, as the back arrow does and as Escape does in every other
// field: with the field empty and with a search shown.
TEST_F(RulesWalkTest, EscapeInTheSearchFieldGoesBack)
{
    for (const QString &typed : { QString(), QStringLiteral("ball") }) {
        m_window = std::make_unique<Window>();
        GameTypeViewController *home = openHome();
        home->buttonStroke()->click();
        auto *locations = top<LocationViewController>(*m_window);
        ASSERT_NE(locations, nullptr);
        QLineEdit *field = locations->searchBar()->textField();
        if (!typed.isEmpty()) {
            locations->searchBar()->setText(typed);
            locations->searchBarTextDidChange(locations->searchBar(), typed);
            ASSERT_TRUE(webtest::waitUntil([&] { return !locations->isSearching(); }));
            ASSERT_TRUE(locations->isSearchResult());
        }
        // As the keyboard gives it, to the field with the focus.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(field, &press);
        EXPECT_TRUE(webtest::waitUntil([&] { return top<GameTypeViewController>(*m_window) == home; }))
            << "typed: " << typed.toStdString();
        EXPECT_EQ(m_shell.supportedOrientationMask(), 2);
    }
}

// The search bar as the user works it, on the locations and on a
// location's rules: typed letters search; Return puts the keyboard away and
// keeps the result; the cancel button empties the field, puts the keyboard
// away and shows the whole list again.
TEST_F(RulesWalkTest, SearchBarReturnKeepsTheResultAndCancelShowsTheWholeList)
{
    const auto ids = [](const std::vector<rules::BookItemSummary> &items) {
        QList<qint64> list;
        for (const auto &item : items)
            list << item.id.value_or(-1);
        return list;
    };
    // The bar's cancel button clicked with the mouse.
    const auto clickCancel = [](SearchBar *bar) {
        const QList<QPushButton *> buttons = bar->findChildren<QPushButton *>();
        ASSERT_EQ(buttons.size(), 1);
        QPushButton *cancel = buttons.front();
        ASSERT_TRUE(cancel->isVisible());
        const QPointF centre = QRectF(cancel->rect()).center();
        PointerEvents::mouse(cancel, QEvent::MouseButtonPress, centre);
        PointerEvents::mouse(cancel, QEvent::MouseButtonRelease, centre);
    };
    // Into the field, then the letters, as typed.
    const auto typeInto = [this](SearchBar *bar, const QString &text) {
        bar->textField()->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(bar->isFirstResponder());
        KeyEvents::type(m_window.get(), text);
    };

    openHome()->buttonStroke()->click();
    ASSERT_TRUE(KeyEvents::activate(m_window.get()));
    auto *locations = top<LocationViewController>(*m_window);
    ASSERT_NE(locations, nullptr);
    SearchBar *bar = locations->searchBar();
    typeInto(bar, "Marking");
    ASSERT_TRUE(webtest::waitUntil([&] { return !locations->isSearching(); }));
    ASSERT_TRUE(locations->isSearchResult());
    ASSERT_EQ(ids(locations->bookItems()), QList<qint64> { 12 });
    KeyEvents::press(m_window.get(), Qt::Key_Return);
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_EQ(bar->text(), "Marking");
    EXPECT_TRUE(locations->isSearchResult());
    EXPECT_EQ(ids(locations->bookItems()), QList<qint64> { 12 });
    bar->textField()->setFocus(Qt::MouseFocusReason);
    clickCancel(bar);
    EXPECT_TRUE(bar->text().isEmpty());
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_FALSE(locations->isSearchResult());
    EXPECT_EQ(locations->locations().size(), 4u);
    EXPECT_EQ(locations->tableView()->rowCount(), 4);
    EXPECT_TRUE(locations->nothingFoundLabel()->isHidden());

    ASSERT_TRUE(tapTitle(locations->tableView(), en("R23_Loc_PuttingGreen")));
    auto *list = top<DetailViewController>(*m_window);
    ASSERT_NE(list, nullptr);
    const QList<qint64> all = ids(list->allItems());
    ASSERT_EQ(all, (QList<qint64> { 13, 14, 15, 12 }));
    const int allRows = list->tableView()->rowCount();
    bar = list->searchBar();
    typeInto(bar, "Marking");
    ASSERT_EQ(ids(list->allItems()), QList<qint64> { 12 });
    KeyEvents::press(m_window.get(), Qt::Key_Return);
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_EQ(bar->text(), "Marking");
    EXPECT_EQ(ids(list->allItems()), QList<qint64> { 12 });
    EXPECT_LT(list->tableView()->rowCount(), allRows);
    // Cancel also after a search without hits: the line saying so goes.
    typeInto(bar, "x");
    ASSERT_FALSE(list->nothingFoundLabel()->isHidden());
    clickCancel(bar);
    EXPECT_TRUE(bar->text().isEmpty());
    EXPECT_FALSE(bar->isFirstResponder());
    EXPECT_EQ(ids(list->allItems()), all);
    EXPECT_EQ(list->tableView()->rowCount(), allRows);
    EXPECT_TRUE(list->nothingFoundLabel()->isHidden());
}

// The store's message to the screen that last opened it: "shown" changes
// nothing; "hidden" brings the locations back in place of a search result.
TEST_F(RulesWalkTest, TheStoresMessageBringsTheLocationsBack)
{
    openHome()->buttonStroke()->click();
    auto *locations = top<LocationViewController>(*m_window);
    ASSERT_NE(locations, nullptr);
    locations->searchBar()->setText("Marking");
    locations->searchBarTextDidChange(locations->searchBar(), "Marking");
    ASSERT_TRUE(webtest::waitUntil([&] { return !locations->isSearching(); }));
    ASSERT_TRUE(locations->isSearchResult());
    DatabaseFactoryMessageProtocol *told = DatabaseFactory::sharedInstance().delegate();
    ASSERT_EQ(told, locations);
    told->showInfoView(true);
    EXPECT_TRUE(locations->isSearchResult());
    EXPECT_EQ(locations->bookItems().size(), 1u);
    told->showInfoView(false);
    EXPECT_FALSE(locations->isSearchResult());
    EXPECT_EQ(locations->locations().size(), 4u);
    EXPECT_EQ(locations->tableView()->rowCount(), 4);
    EXPECT_TRUE(locations->nothingFoundLabel()->isHidden());
}

TEST_F(RulesWalkTest, TipsCategoriesInEnglishAndGerman)
{
    auto *tips = new CategoriesViewController;
    tips->setResources("61-TippsModule");
    EXPECT_EQ(tips->tabPictureName(), "61-TippsModuleIcon.png");
    m_window->setRootViewController(new NavigationController(tips));
    m_window->makeKeyAndVisible();
    EXPECT_TRUE(tips->navigationItem()->leftBarButtonItems().isEmpty());
    ASSERT_FALSE(tips->locations().empty());
    const QString english = tips->locations().front().label;
    auto *cell = qobject_cast<LocationViewTableCell *>(tips->tableView()->cellForRow(0));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->bandColor().alphaF(), 1.0);
    EXPECT_TRUE(cell->hasIcon());
    ScreenShot::save(m_window.get(), "CategoriesViewController");

    // A category presents its tips with a back arrow; a tip opens its page.
    tips->tableView()->tapRow(0);
    auto *list = top<DetailViewController>(*m_window);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->navigationItem()->leftBarButtonItems().isEmpty());
    ScreenShot::save(m_window.get(), "DetailViewController_Tips_en");
    list->tableView()->tapRow(1);
    auto *pager = top<BookItemViewController>(*m_window);
    ASSERT_NE(pager, nullptr);
    AppToolbar *bar = pager->bookItemView()->toolbar();
    EXPECT_FALSE(bar->isSegmentVisible());
    // Already on the first page the portrait tips bar has its next arrow 48
    // from the right and 25 below the centre, not only after a page turn.
    ASSERT_LT(m_window->width(), m_window->height());
    EXPECT_EQ(bar->nextInset(), 48);
    EXPECT_EQ(bar->nextOffset(), 25);
    list->dismissViewController(false);

    // Coming back after a language change shows the German categories.
    Localization::shared().setLanguage("de");
    DatabaseFactory::sharedInstance().setLanguageProvider([](int) { return 3; });
    tips->beginAppearanceTransition(false, false);
    tips->endAppearanceTransition();
    tips->beginAppearanceTransition(true, false);
    tips->endAppearanceTransition();
    ASSERT_FALSE(tips->locations().empty());
    EXPECT_NE(tips->locations().front().label, english);
    EXPECT_EQ(tips->locations().front().label, "Etikette (Beispieltipps)");
    tips->dismissViewController(false);
    ScreenShot::save(m_window.get(), "CategoriesViewController_de");
    tips->tableView()->tapRow(0);
    ASSERT_NE(top<DetailViewController>(*m_window), nullptr);
    ScreenShot::save(m_window.get(), "DetailViewController_Tips_de");
}

// German titles are the long ones: each button's title fits beside its
// symbol, smaller where it must be.
TEST_F(RulesWalkTest, HomeButtonTitlesFitInGerman)
{
    Localization::shared().setLanguage("de");
    GameTypeViewController *home = openHome();
    QApplication::processEvents();
    ScreenShot::save(m_window.get(), "GameTypeViewController_de");
    EXPECT_EQ(home->buttonVideo()->title(), "Regeländerungen 2023");
    for (Button *button :
        { home->buttonStroke(), home->buttonMatch(), home->buttonRelief(), home->buttonVideo() }) {
        const int room = button->width() - 100;
        const QFont font = GameTypeViewController::fittedFont(button->font(), button->title(), room);
        EXPECT_LE(QFontMetrics(font).horizontalAdvance(button->title()), room)
            << button->title().toStdString();
    }
    Localization::shared().setLanguage("en");
}

// A long section title stays inside its row, on both sides, and on the
// tips' band: the title grows by the lines it needs at the list's width. A
// title of one line keeps the list's height.
TEST_F(RulesWalkTest, LongSectionTitleStaysInsideItsRow)
{
    const QString longTitle = "Verfahren für Erleichterung von ungewöhnlichen Platzverhältnissen";
    const int width = Window::kDefaultWidth;
    for (const int module : { 0, 3 }) {
        SCOPED_TRACE(module);
        const int oneLine = RuleSectionHeaderCell::listHeight(module);
        EXPECT_EQ(RuleSectionHeaderCell::heightFor("Bunker", oneLine, width), oneLine);
        RuleSectionHeaderCell cell;
        cell.resize(width, RuleSectionHeaderCell::heightFor(longTitle, oneLine, width));
        cell.setTitle(longTitle, module, oneLine, RuleSectionHeaderCell::Placement::Centred);
        cell.show();
        QApplication::processEvents();
        QLabel *label = nullptr;
        for (QLabel *candidate : cell.findChildren<QLabel *>()) {
            if (candidate->text() == cell.title())
                label = candidate;
        }
        ASSERT_NE(label, nullptr);
        // Two lines: one line's height more than the list's.
        EXPECT_EQ(cell.height(), oneLine + QFontMetrics(label->font()).lineSpacing());
        const QRect shown(label->mapTo(&cell, QPoint(0, 0)), label->size());
        EXPECT_TRUE(cell.rect().contains(shown));
        EXPECT_LE(label->heightForWidth(label->width()), label->height());
        if (module == 3) {
            EXPECT_TRUE(cell.band().contains(shown));
        }
    }
}

// Section titles are as high as their lists make them for one line: 30 in
// the locations' search results, 25 in a location's rules, 27.5 (28 on
// whole pixels) in a category's tips, and each row starts where the one
// above it ends. A tips title sits on a blue band 25 high with the list's
// white below it.
TEST_F(RulesWalkTest, SectionTitlesAreAsHighAsTheirListsMakeThem)
{
    // The heights of the section titles on screen, after checking that the
    // rows on screen follow each other without a gap.
    const auto titleHeights = [](TableView *table) {
        QList<int> heights;
        TableViewCell *above = nullptr;
        for (int row = 0; row < table->rowCount(); ++row) {
            TableViewCell *cell = table->cellForRow(row);
            if (!cell)
                continue;
            if (above) {
                EXPECT_EQ(cell->y(), above->y() + above->height()) << row;
            }
            if (qobject_cast<RuleSectionHeaderCell *>(cell)) {
                heights << cell->height();
            } else {
                EXPECT_EQ(cell->height(), table->rowHeight()) << row;
            }
            above = cell;
        }
        return heights;
    };
    openHome()->buttonStroke()->click();
    auto *locations = top<LocationViewController>(*m_window);
    ASSERT_NE(locations, nullptr);
    locations->searchBar()->setText("ball");
    locations->searchBarTextDidChange(locations->searchBar(), "ball");
    ASSERT_TRUE(webtest::waitUntil([&] { return !locations->isSearching(); }));
    QApplication::processEvents();
    const QList<int> found = titleHeights(locations->tableView());
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found, QList<int>(found.size(), 30));
    locations->searchBar()->setText("");
    locations->searchBarTextDidChange(locations->searchBar(), "");
    ASSERT_TRUE(webtest::waitUntil([&] { return !locations->isSearchResult(); }));

    ASSERT_TRUE(tapTitle(locations->tableView(), en("R23_Loc_PuttingGreen")));
    auto *rules = top<DetailViewController>(*m_window);
    ASSERT_NE(rules, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(titleHeights(rules->tableView()), QList<int>({ 25, 25 }));

    auto *list = openFirstTipsCategory();
    ASSERT_NE(list, nullptr);
    const QList<int> tipsTitles = titleHeights(list->tableView());
    ASSERT_FALSE(tipsTitles.isEmpty());
    EXPECT_EQ(tipsTitles, QList<int>(tipsTitles.size(), 28));
    auto *title = qobject_cast<RuleSectionHeaderCell *>(list->tableView()->cellForRow(0));
    ASSERT_NE(title, nullptr);
    const QImage drawn = list->tableView()->viewport()->grab().toImage();
    const int x = drawn.width() - 3;
    const QColor band = drawn.pixelColor(x, title->y() + 24);
    EXPECT_GT(band.blue(), 200);
    EXPECT_LT(band.red(), 150);
    EXPECT_EQ(drawn.pixelColor(x, title->y() + 26), QColor(Qt::white));
}

// In a category's tips each section title is centred on its blue band:
// the title's white text pixels leave as much band to their left as to
// their right, in English and in German.
TEST_F(RulesWalkTest, TipsSectionTitlesAreCentredInTheirHeader)
{
    const struct
    {
        const char *language;
        int store;
    } runs[] { { "en", 1 }, { "de", 3 } };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.language);
        Localization::shared().setLanguage(QLatin1String(run.language));
        const int store = run.store;
        DatabaseFactory::sharedInstance().setLanguageProvider([store](int) { return store; });
        auto *list = openFirstTipsCategory();
        ASSERT_NE(list, nullptr);
        ScreenShot::save(
            m_window.get(), QStringLiteral("DetailViewController_TipsTitles_%1").arg(run.language));
        int titles = 0;
        for (int row = 0; row < list->tableView()->rowCount(); ++row) {
            auto *header = qobject_cast<RuleSectionHeaderCell *>(list->tableView()->cellForRow(row));
            if (!header || header->title().isEmpty())
                continue;
            SCOPED_TRACE(header->title().toStdString());
            ++titles;
            const QImage drawn = header->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QRect band = header->band();
            // The band is blue (red at most 127): white text is what has
            // much red.
            int left = drawn.width();
            int right = -1;
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = 0; x < drawn.width(); ++x) {
                    if (qRed(drawn.pixel(x, y)) > 200 && qGreen(drawn.pixel(x, y)) > 200) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            ASSERT_GE(right, left) << "no title drawn";
            const int roomLeft = left;
            const int roomRight = drawn.width() - 1 - right;
            EXPECT_GT(roomLeft, 10);
            EXPECT_LE(std::abs(roomLeft - roomRight), 3) << roomLeft << " " << roomRight;
        }
        EXPECT_GT(titles, 0);
    }
    Localization::shared().setLanguage("en");
    DatabaseFactory::sharedInstance().setLanguageProvider([](int) { return 1; });
}

TEST_F(RulesWalkTest, ContinuationWaitsForTheEndOfTheLaunch)
{
    m_shell.launching = true;
    GameTypeViewController *home = openHome();
    webtest::settle(700);
    EXPECT_EQ(home->continuationCount(), 0);
    NotificationCenter::defaultCenter().post("ModulesReadyNotification");
    EXPECT_EQ(home->continuationCount(), 1);
    // The home screen's other rules: a date on or before 2016-07-31 shows
    // the news button.
    EXPECT_FALSE(GameTypeViewController::checkValidDateforAlert());
}

TEST_F(RulesWalkTest, TheVideosListOf2019ShowsRulesWithAVideoByLocation)
{
    // The list is filled only while the 2023 book is not available, which
    // nothing in the app sets; the state is made here.
    RulesYearManager::change2023RuleActiveState(false);
    RulesYearManager::setSelectedRulesYear(1);
    GameTypeViewController *home = openHome();
    DatabaseFactory::sharedInstance().changeDBForModule(0, nullptr);
    home->showVideo();
    auto *videos = top<DetailViewController>(*m_window);
    ASSERT_NE(videos, nullptr);
    EXPECT_TRUE(videos->isFromVideo());
    EXPECT_EQ(videos->title(), en("3977-ButtonVideo"));
    EXPECT_FALSE(videos->searchBar()->isVisible());
    // The package lists videos for 12, 48, 77 and 99; the 2019 sample book
    // holds 12 (putting green) and 48 (general area), in that order.
    ASSERT_EQ(videos->sections().size(), 2u);
    EXPECT_EQ(videos->sections()[0].key, QStringLiteral("Putting Green (sample)"));
    EXPECT_EQ(videos->sections()[1].key, QStringLiteral("General Area (sample)"));
    QList<qint64> ids;
    for (const auto &item : videos->allItems())
        ids << item.id.value_or(-1);
    EXPECT_EQ(ids, (QList<qint64> { 12, 48 }));
    EXPECT_EQ(videos->subTitleForId(videos->sections()[0].key), videos->sections()[0].key);
    ScreenShot::save(m_window.get(), "DetailViewController_Videos");

    Localization::shared().setLanguage("de");
    m_window = std::make_unique<Window>();
    openHome()->showVideo();
    ASSERT_NE(top<DetailViewController>(*m_window), nullptr);
    ScreenShot::save(m_window.get(), "DetailViewController_Videos-de");
}

namespace {

// The widget deepest inside the page's web view: where the engine takes
// the mouse and the fingers.
QWidget *pageSurface(BookItemViewController *pager)
{
    QWidget *surface = pager->bookItemView()->webView()->webView();
    const QList<QWidget *> inside = surface->findChildren<QWidget *>();
    return inside.isEmpty() ? surface : inside.last();
}

void mouse(QWidget *target, QEvent::Type type, int x,
    const QPointingDevice *device = QPointingDevice::primaryPointingDevice())
{
    PointerEvents::mouse(target, type, QPointF(x, 100), device);
}

void drag(QWidget *target, int fromX, int toX)
{
    mouse(target, QEvent::MouseButtonPress, fromX);
    mouse(target, QEvent::MouseButtonRelease, toX);
}

void touch(QWidget *target, const QPointingDevice *device, QEvent::Type type, int x)
{
    PointerEvents::touch(target, device, type, QPointF(x, 100));
}

} // namespace

TEST_F(RulesWalkTest, SwipesTurnPagesAndTheVideoSurfaceSlidesInAndOut)
{
    GameTypeViewController *home = openHome();
    m_shell.setGameType(2);
    const auto rule = DatabaseFactory::sharedInstance().getDaoForModule(0)->bookItemForId(3);
    ASSERT_TRUE(rule);
    // Rule 3 in its location (rules 1 to 4, by id).
    auto *pager = new BookItemViewController;
    pager->setModule(0);
    pager->setCurrentItem(*rule);
    pager->setCurrentNumber(-1);
    pager->setCalledFromPortrait(false);
    home->navigationController()->pushViewController(pager, false);
    ASSERT_TRUE(showsTitle(pager, en("R23_3_TitleStroke")));
    ASSERT_EQ(pager->currentNumber(), 2);
    // The kit's base screen: every orientation, as the openers allow.
    EXPECT_EQ(pager->supportedOrientations(), 30u);

    // A mouse drag to the left over the web page: the next rule.
    drag(pageSurface(pager), 300, 100);
    ASSERT_TRUE(showsTitle(pager, en("R23_4_TitleStroke")));
    EXPECT_EQ(pager->currentNumber(), 3);
    // Past the last one nothing turns; a short drag is no swipe.
    drag(pageSurface(pager), 300, 100);
    drag(pageSurface(pager), 100, 150);
    webtest::settle();
    EXPECT_EQ(pager->currentNumber(), 3);

    // A finger to the right: one page back, though Qt may hand the same
    // touch on as mouse events too.
    QPointingDevice finger(QStringLiteral("finger"), 4242, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    QWidget *surface = pageSurface(pager);
    touch(surface, &finger, QEvent::TouchBegin, 80);
    mouse(surface, QEvent::MouseButtonPress, 80, &finger);
    touch(surface, &finger, QEvent::TouchEnd, 320);
    mouse(surface, QEvent::MouseButtonRelease, 320, &finger);
    ASSERT_TRUE(showsTitle(pager, en("R23_3_TitleStroke")));
    webtest::settle();
    EXPECT_EQ(pager->currentNumber(), 2);

    // The video surface slides up from below the screen, then plays; when
    // the video ends it slides down again and hides. The page stays.
    Animations::setEnabled(true);
    const int below = pager->view()->height() + 25;
    pager->playVideo(QStringLiteral("12"));
    ASSERT_TRUE(pager->isVideoShown());
    EXPECT_EQ(pager->playerView()->y(), below);
    EXPECT_TRUE(webtest::waitUntil([&] { return pager->playerView()->y() == 0; }));
    EXPECT_EQ(pager->playerView()->geometry(), pager->view()->rect());
    ScreenShot::save(m_window.get(), "BookItemViewController-Video");
    pager->videoPlayerFinishedPlaying();
    EXPECT_TRUE(pager->isVideoShown());
    EXPECT_TRUE(webtest::waitUntil([&] { return !pager->isVideoShown(); }));
    EXPECT_EQ(pager->playerView()->y(), below);
    Animations::setEnabled(false);
    EXPECT_TRUE(showsTitle(pager, en("R23_3_TitleStroke")));
}
