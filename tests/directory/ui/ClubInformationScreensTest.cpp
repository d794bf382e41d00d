#include "AlertController.h"
#include "Animations.h"
#include "Button.h"
#include "ClubDetailViewController.h"
#include "ClubHotelsVC.h"
#include "ClubLinks.h"
#include "ClubVC.h"
#include "ClubVCCell.h"
#include "DirectoryTestSupport.h"
#include "HotelCell.h"
#include "HotelList.h"
#include "Image.h"
#include "ImageView.h"
#include "JQWebBrowserViewController.h"
#include "KeyEvents.h"
#include "Label.h"
#include "Localization.h"
#include "MailComposeDialog.h"
#include "MailSettings.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "RowButton.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceChooseVC.h"
#include "SCPlaceDownloadVC.h"
#include "ScreenShot.h"
#include "SegmentedControl.h"
#include "ServerRequest.h"
#include "ShownTexts.h"
#include "Window.h"

#include <QLayout>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QApplication>
#include <QDeadlineTimer>
#include <QClipboard>
#include <QPointer>

#include <cmath>
#include <memory>

namespace {

bool samePicture(const QPixmap &a, const QPixmap &b)
{
    return !a.isNull()
        && a.toImage().convertToFormat(QImage::Format_ARGB32)
        == b.toImage().convertToFormat(QImage::Format_ARGB32);
}

QString rowText(ClubDetailViewController *screen, int row)
{
    QWidget *view = screen->rowView(row);
    auto *label = view ? view->findChild<Label *>("rowText") : nullptr;
    return label ? label->text() : QString();
}

// One notch of a mouse wheel (120 eighths of a degree), or a touchpad's
// move in pixels, over the widget's middle; negative is downwards. Qt hands
// a wheel on to the parents only when it came from the system, so a test
// sends it to the scroll area's view, where the system's would arrive.
void wheel(QWidget *over, int notches, int pixels = 0)
{
    const QPointF at = QRectF(over->rect()).center();
    QWheelEvent event(at, over->mapToGlobal(at), QPoint(0, pixels), QPoint(0, pixels ? pixels * 2 : notches * 120),
        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &event);
}

// A finger drag over the area's view, from one height to another.
void drag(QAbstractScrollArea *area, int fromY, int toY)
{
    static QPointingDevice finger(QStringLiteral("finger"), 4343, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    QWidget *view = area->viewport();
    const auto send = [&](QEvent::Type type, QEventPoint::State state, int y) {
        const QPointF at(view->width() / 2.0, y);
        QTouchEvent event(type, &finger, Qt::NoModifier, { QEventPoint(1, state, at, view->mapToGlobal(at)) });
        QApplication::sendEvent(view, &event);
    };
    send(QEvent::TouchBegin, QEventPoint::State::Pressed, fromY);
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        send(QEvent::TouchUpdate, QEventPoint::State::Updated, fromY + (toY - fromY) * i / steps);
    send(QEvent::TouchEnd, QEventPoint::State::Released, toY);
}

} // namespace

// The club screen's two tabs and the club preview, against the loopback
// program's sample clubs and hotel list.
class ClubInformationScreensTest : public DirectoryServiceTest
{
protected:
    void SetUp() override
    {
        DirectoryServiceTest::SetUp();
        if (HasFatalFailure())
            return;
        Animations::setEnabled(false);
        AppConfig::shared().setOverride(
            HotelSettings::kUrl, s_server->baseUrl() + "/hotels/test/hotels3.json");
        AppConfig::shared().setOverride(HotelSettings::kTimeout, "2");
        ClubLinks::setUrlOpener([this](const QUrl &url) {
            m_opened << url.toString();
            return true;
        });
        // Screens the club map would show are only recorded.
        ModuleScreens::registerScreen("SCPlaceMapController", [this](const QVariantMap &options) {
            m_mapOptions = options;
            auto *map = new ViewController;
            map->setObjectName("map");
            return map;
        });
    }
    void TearDown() override
    {
        delete m_window;
        QApplication::processEvents();
        ClubLinks::setUrlOpener({});
        ModuleScreens::reset();
        Localization::shared().setLanguage("en");
        DirectoryServiceTest::TearDown();
    }

    static ZRDataItem::Ptr sampleClub(const QString &clubId)
    {
        const ZRDataItem::Ptr reply = ServerRequest::sharedInstanceOf().getListOfClubsByID(clubId, 1);
        return reply && reply->numberOfChilds() == 1 ? reply->childrenAtIndex(0) : nullptr;
    }

    NavigationController *navigation() const
    {
        return qobject_cast<NavigationController *>(m_window->rootViewController());
    }

    // The screen pushed above a root screen in a window.
    template <typename T> T *show(T *screen)
    {
        m_window = new Window;
        m_window->setRootViewController(new NavigationController(new ViewController));
        m_window->makeKeyAndVisible();
        navigation()->pushViewController(screen, false);
        QApplication::processEvents();
        return screen;
    }

    ClubVC *showClub(const QString &clubId)
    {
        ClubVC *screen = ClubVC::viewController();
        screen->setData(sampleClub(clubId));
        screen->setCallingModule(1);
        return show(screen);
    }

    QPointer<Window> m_window;
    QStringList m_opened;
    QVariantMap m_mapOptions;
};

// The segment drawn as chosen (checked, full height with the blue bar on
// top, and open on white towards the rows below) is the tab that shows; the
// others sit lower, grey, closed off by a line.
static void expectDrawnSelection(SegmentedControl *strip, int shown)
{
    const QList<QPushButton *> segments = strip->findChildren<QPushButton *>();
    ASSERT_EQ(segments.size(), strip->numberOfSegments());
    // Whether each segment is marked and drawn as chosen exactly when it is
    // the tab shown.
    const auto mismatches = [&] {
        // A segment just added gets its place when the strip's layout runs,
        // before the strip is painted.
        strip->layout()->activate();
        const QImage drawn = strip->grab().toImage();
        QStringList wrong;
        for (QPushButton *segment : segments) {
            const bool chosen = segment->text() == strip->titleForSegment(shown);
            const int x = segment->geometry().center().x();
            const QColor top(drawn.pixel(x, segment->geometry().top() + 1));
            const QColor bottom(drawn.pixel(x, segment->geometry().bottom()));
            if (segment->isChecked() != chosen)
                wrong << segment->text() + QStringLiteral(": marked ") + (chosen ? "no" : "yes");
            const bool drawnChosen = top == QColor(0, 122, 255) && bottom == QColor(Qt::white);
            const bool drawnOther = top != QColor(0, 122, 255) && bottom == QColor(160, 160, 160);
            if (chosen ? !drawnChosen : !drawnOther)
                wrong << segment->text() + QStringLiteral(": drawn ") + (chosen ? "plain" : "chosen");
            // Only the shown tab's title is bold; no other title is blue.
            if (segment->font().bold() != chosen)
                wrong << segment->text() + QStringLiteral(": title ") + (chosen ? "plain" : "bold");
            if (!chosen) {
                const QRect box = segment->geometry().adjusted(0, 2, 0, -2);
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    for (int x = box.left(); x <= box.right(); ++x) {
                        if (QColor(drawn.pixel(x, y)) == QColor(0, 122, 255)) {
                            wrong << segment->text() + QStringLiteral(": blue title");
                            y = box.bottom();
                            break;
                        }
                    }
                }
            }
        }
        return wrong;
    };
    // The shown tab is marked and repainted from the event loop; on a busy
    // machine that comes a moment after the tab changed.
    const QDeadlineTimer deadline(20000);
    while (!mismatches().isEmpty() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(mismatches(), QStringList()) << "shown: " << shown;
}

TEST_F(ClubInformationScreensTest, HotelsTabListsTheClubsHotelsInOrder)
{
    ClubVC *club = showClub("1042");
    SegmentedControl *strip = club->footerSegmentedControl();
    expectDrawnSelection(strip, 0);
    ASSERT_TRUE(runEventsUntil([strip] { return strip->numberOfSegments() == 2; }));
    EXPECT_EQ(strip->titleForSegment(1), Localization::text("3984-HotelsTitle"));
    // The hotels' segment arrives; the club information still shows.
    EXPECT_TRUE(club->clubDetailVC()->view()->isVisible());
    expectDrawnSelection(strip, 0);
    strip->tapSegment(1);
    ClubHotelsVC *hotels = club->clubHotelsVC();
    ASSERT_TRUE(hotels);
    // One tab's view in the container at a time.
    EXPECT_TRUE(hotels->view()->isVisible());
    EXPECT_FALSE(club->clubDetailVC()->view()->isVisible());
    expectDrawnSelection(strip, 1);
    ASSERT_TRUE(runEventsUntil([hotels] { return !hotels->isLoading(); }));
    ASSERT_EQ(hotels->hotelsTableView()->rowCount(), 4);
    QStringList names;
    for (int row = 0; row < 4; ++row) {
        auto *cell = qobject_cast<HotelCell *>(hotels->hotelsTableView()->cellForRow(row));
        ASSERT_TRUE(cell);
        names << cell->titleLabel()->text();
    }
    // "sort_order" 1, 2, 3, 4.
    EXPECT_EQ(names,
        QStringList({ "Lakeside Hotel Hannover (Sample)", "Pension Kiefernwald (Beispiel)",
            "Heath Inn (Sample)", "Hotel Without Logo (Sample)" }));
    auto *first = qobject_cast<HotelCell *>(hotels->hotelsTableView()->cellForRow(0));
    EXPECT_EQ(first->detailLabel()->text(), "800 m");

    // Logos from the list; the hotel without one shows the default.
    const QPixmap fallback = Image::named("thumbnail-default");
    auto *noLogo = qobject_cast<HotelCell *>(hotels->hotelsTableView()->cellForRow(3));
    ASSERT_TRUE(runEventsUntil([&] {
        return !first->logoImageView()->image().isNull() && !noLogo->logoImageView()->image().isNull();
    }));
    EXPECT_TRUE(samePicture(noLogo->logoImageView()->image(), fallback));
    EXPECT_FALSE(samePicture(first->logoImageView()->image(), fallback));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubHotelsVC").isEmpty());
    strip->tapSegment(0);
    EXPECT_TRUE(club->clubDetailVC()->view()->isVisible());
    expectDrawnSelection(strip, 0);
    strip->tapSegment(1);

    // A tap opens the hotel's page in the in-app browser; an address
    // without a scheme gets "http://".
    hotels->hotelsTableView()->tapRow(2);
    QApplication::processEvents();
    auto *sheet
        = qobject_cast<NavigationController *>(club->navigationController()->presentedViewController());
    ASSERT_TRUE(sheet);
    auto *page = qobject_cast<JQWebBrowserViewController *>(sheet->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->request(), QUrl("http://www.heath-inn.example"));
    // Escape closes the page, also with the keys in the page.
    ASSERT_TRUE(KeyEvents::activate(m_window));
    page->webView()->setFocus(Qt::MouseFocusReason);
    KeyEvents::press(m_window, Qt::Key_Escape);
    ASSERT_TRUE(
        runEventsUntil([&] { return club->navigationController()->presentedViewController() == nullptr; }));
    QApplication::processEvents();
    strip->tapSegment(0);
    EXPECT_TRUE(club->clubDetailVC()->view()->isVisible());
    EXPECT_FALSE(hotels->view()->isVisible());
    EXPECT_EQ(club->clubHotelsVC(), hotels);

    // A club without hotels keeps its single tab.
    ClubVC *without = ClubVC::viewController();
    without->setData(sampleClub("1044"));
    navigation()->pushViewController(without, false);
    for (int turn = 0; turn < 20; ++turn)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(without->footerSegmentedControl()->numberOfSegments(), 1);
    // One download of the hotel file for every club and tab of the run.
    EXPECT_EQ(server().requestedPaths("/hotels/test/").size(), 1);

    Localization::shared().setLanguage("de");
    ClubVC *german = ClubVC::viewController();
    german->setData(sampleClub("1042"));
    navigation()->pushViewController(german, false);
    ASSERT_TRUE(
        runEventsUntil([german] { return german->footerSegmentedControl()->numberOfSegments() == 2; }));
    german->footerSegmentedControl()->tapSegment(1);
    ASSERT_TRUE(runEventsUntil([german] {
        ClubHotelsVC *tab = german->clubHotelsVC();
        auto *cell = tab ? qobject_cast<HotelCell *>(tab->hotelsTableView()->cellForRow(0)) : nullptr;
        return cell && !cell->logoImageView()->image().isNull();
    }));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubHotelsVC-de").isEmpty());
    german->clubHotelsVC()->hotelsTableView()->tapRow(0);
    QApplication::processEvents();
    ASSERT_TRUE(german->navigationController()->presentedViewController());
    EXPECT_FALSE(ScreenShot::save(m_window, "HotelWebPage-de").isEmpty());
    KeyEvents::press(m_window, Qt::Key_Escape);
    EXPECT_TRUE(
        runEventsUntil([&] { return german->navigationController()->presentedViewController() == nullptr; }));
}

// The outer table scrolls the logo, the name and the select button away
// before the tab moves; from then on the tab's table scrolls, and pulling it
// back down past its top scrolls the outer table again. By mouse wheel,
// touchpad and finger, over the tab or over the header.
TEST_F(ClubInformationScreensTest, TheHeaderScrollsAwayBeforeTheTabAndComesBackFromItsTop)
{
    ClubVC *club = showClub("1042");
    ASSERT_TRUE(runEventsUntil([&] { return club->footerSegmentedControl()->numberOfSegments() == 2; }));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubVC").isEmpty());
    // A short window.
    m_window->resize(390, 400);
    QApplication::processEvents();
    QScrollArea *outer = club->tblClub();
    QScrollBar *outerBar = outer->verticalScrollBar();
    QWidget *footer = club->footerView();
    // Header 145, select button 40 and 20 points below it.
    ASSERT_TRUE(runEventsUntil([&] { return footer->y() == 205; }));
    EXPECT_EQ(outerBar->maximum(), 205);
    ClubDetailViewController *details = club->clubDetailVC();
    QScrollArea *tab = details->tableView();
    QScrollBar *tabBar = tab->verticalScrollBar();
    // Rows taller than the tab, as long texts make them.
    tab->widget()->setMinimumHeight(tab->viewport()->height() + 150);
    ASSERT_TRUE(runEventsUntil([&] { return tabBar->maximum() >= 150; })) << tabBar->maximum();
    QWidget *header = club->logoView()->parentWidget();
    // Where the header's bottom stands in the outer table's view: 0 or less
    // once it has gone.
    const auto headerBottom = [&] { return header->mapTo(outer->viewport(), QPoint(0, header->height())).y(); };
    QWidget *row = details->rowView(1);
    ASSERT_NE(row, nullptr);

    struct Way
    {
        const char *name;
        std::function<void(int)> down; // moves the content up by about this much
    };
    const Way ways[] = {
        { "mouse wheel", [&](int) { wheel(tab->viewport(), -1); } },
        { "touchpad", [&](int) { wheel(tab->viewport(), 0, -25); } },
        { "finger", [&](int) { drag(tab, 200, 150); } },
    };
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_EQ(outerBar->value(), 0);
        ASSERT_EQ(tabBar->value(), 0);
        EXPECT_EQ(headerBottom(), 145);
        // Down: the outer table first, the tab stays.
        way.down(1);
        EXPECT_GT(outerBar->value(), 0);
        EXPECT_EQ(tabBar->value(), 0);
        for (int turn = 0; turn < 40 && outerBar->value() < 205; ++turn)
            way.down(1);
        EXPECT_EQ(outerBar->value(), 205);
        EXPECT_LE(headerBottom(), -60) << "the header and the select button are gone";
        // A finger that goes on after the strip reached the top moves the
        // tab with the rest of its drag; a wheel's step ends there.
        if (std::string(way.name) == "finger")
            EXPECT_LT(tabBar->value(), 50);
        else
            EXPECT_EQ(tabBar->value(), 0);
        if (std::string(way.name) == "mouse wheel") {
            QApplication::processEvents();
            EXPECT_FALSE(ScreenShot::save(m_window, "ClubVC-HeaderScrolledAway").isEmpty());
        }
        // Then the tab.
        way.down(1);
        way.down(1);
        EXPECT_GT(tabBar->value(), 0);
        EXPECT_EQ(outerBar->value(), 205);

        // Up: the tab to its top first; the header stays away meanwhile.
        const std::function<void()> up = std::string(way.name) == "finger"
            ? std::function<void()>([&] { drag(tab, 150, 200); })
            : std::string(way.name) == "touchpad" ? std::function<void()>([&] { wheel(tab->viewport(), 0, 25); })
                                                  : std::function<void()>([&] { wheel(tab->viewport(), 1); });
        for (int turn = 0; turn < 40 && tabBar->value() > 0; ++turn) {
            EXPECT_EQ(outerBar->value(), 205);
            up();
        }
        EXPECT_EQ(tabBar->value(), 0);
        // Pulled past its top: the outer table scrolls and the header
        // comes back.
        for (int turn = 0; turn < 40 && outerBar->value() > 0; ++turn)
            up();
        EXPECT_EQ(outerBar->value(), 0);
        EXPECT_EQ(headerBottom(), 145);
        EXPECT_EQ(tabBar->value(), 0);
    }

    // Over the header the wheel moves the outer table too.
    wheel(outer->viewport(), -1);
    EXPECT_GT(outerBar->value(), 0);
    wheel(outer->viewport(), 1);
    EXPECT_EQ(outerBar->value(), 0);

    // The hotels tab hands back from its top alike.
    ASSERT_TRUE(runEventsUntil([&] { return club->footerSegmentedControl()->numberOfSegments() == 2; }));
    club->footerSegmentedControl()->tapSegment(1);
    ClubHotelsVC *hotels = club->clubHotelsVC();
    ASSERT_TRUE(runEventsUntil([hotels] { return !hotels->isLoading(); }));
    QWidget *hotelsView = hotels->hotelsTableView()->viewport();
    for (int turn = 0; turn < 40 && outerBar->value() < 205; ++turn)
        wheel(hotelsView, -1);
    EXPECT_EQ(outerBar->value(), 205);
    for (int turn = 0; turn < 40 && outerBar->value() > 0; ++turn)
        wheel(hotelsView, 1);
    EXPECT_EQ(outerBar->value(), 0);
    EXPECT_EQ(hotels->hotelsTableView()->verticalScrollBar()->value(), 0);

    // A finger that taps a row without moving still opens it: the address
    // opens the club's map.
    club->footerSegmentedControl()->tapSegment(0);
    QApplication::processEvents();
    static QPointingDevice finger(QStringLiteral("tap"), 4344, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    const QPointF at = row->mapTo(tab->viewport(), QPointF(row->width() / 2.0, row->height() / 2.0));
    for (const auto &[type, state] : { std::pair(QEvent::TouchBegin, QEventPoint::State::Pressed),
             std::pair(QEvent::TouchEnd, QEventPoint::State::Released) }) {
        QTouchEvent event(
            type, &finger, Qt::NoModifier, { QEventPoint(1, state, at, tab->viewport()->mapToGlobal(at)) });
        QApplication::sendEvent(tab->viewport(), &event);
    }
    QApplication::processEvents();
    EXPECT_EQ(navigation()->topViewController()->objectName(), QStringLiteral("map"));

    // The same in German, with both tabs in the strip.
    Localization::shared().setLanguage("de");
    ClubVC *german = ClubVC::viewController();
    german->setData(sampleClub("1042"));
    navigation()->pushViewController(german, false);
    ASSERT_TRUE(
        runEventsUntil([german] { return german->footerSegmentedControl()->numberOfSegments() == 2; }));
    expectDrawnSelection(german->footerSegmentedControl(), 0);
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubVC-de").isEmpty());
    QWidget *germanTab = german->clubDetailVC()->tableView()->viewport();
    for (int turn = 0; turn < 40 && german->tblClub()->verticalScrollBar()->value() < 205; ++turn)
        wheel(germanTab, -1);
    EXPECT_EQ(german->tblClub()->verticalScrollBar()->value(), 205);
    QApplication::processEvents();
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubVC-HeaderScrolledAway-de").isEmpty());
}

TEST_F(ClubInformationScreensTest, HotelsTabStaysEmptyWhenTheListFails)
{
    // The list cannot be read: the tab stops its spinner with an empty
    // table, and the strip (which asked first) keeps its single tab.
    ASSERT_TRUE(server().setFault("/hotels/", "status", 500));
    ClubVC *club = showClub("1042");
    ClubHotelsVC *hotels = ClubHotelsVC::viewController();
    hotels->setClubData(club->data());
    navigation()->pushViewController(hotels, false);
    ASSERT_TRUE(runEventsUntil([hotels] { return !hotels->isLoading(); }));
    EXPECT_EQ(hotels->hotelsTableView()->rowCount(), 0);
    EXPECT_FALSE(hotels->spinner()->isVisible());
    EXPECT_EQ(club->footerSegmentedControl()->numberOfSegments(), 1);

    // A failed list is asked for again by the next screen.
    const qsizetype asked = server().requestedPaths("/hotels/test/").size();
    ClubHotelsVC *again = ClubHotelsVC::viewController();
    again->setClubData(club->data());
    navigation()->pushViewController(again, false);
    ASSERT_TRUE(runEventsUntil([again] { return !again->isLoading(); }));
    EXPECT_EQ(server().requestedPaths("/hotels/test/").size(), asked + 1);
}

// A club screen that has left the stack lives on until its deferred
// deletion, while its view may already be gone with the window that held
// it. The logo and the hotel list that answer then find no view to fill.
TEST_F(ClubInformationScreensTest, AnswersArrivingAfterTheViewWentAreDropped)
{
    ASSERT_TRUE(server().setFault("/directory/logos/", "slow", 200, 600));
    ASSERT_TRUE(server().setFault("/hotels/", "slow", 200, 600));
    const QPointer<ClubVC> club = ClubVC::viewController();
    club->setData(sampleClub("1042"));
    club->view();
    ASSERT_TRUE(club->isLoadingLogo());
    delete club->view();
    ASSERT_FALSE(club->isViewLoaded());
    bool answered = false;
    QObject::connect(club, &ClubVC::logoLoaded, [&answered] { answered = true; });
    // Both answers come and go; the screen stays, without its view.
    EXPECT_TRUE(runEventsUntil([this] {
        return server().requestedPaths("/directory/logos/").size() == 1
            && server().requestedPaths("/hotels/").size() == 1;
    }));
    runEventsUntil([] { return false; }, 1500);
    EXPECT_TRUE(club);
    EXPECT_FALSE(answered);
    delete club.data();
}

TEST_F(ClubInformationScreensTest, SelectButtonShowsItsBlueTitleAtTheFootersInset)
{
    ClubVC *club = showClub("1042");
    RowButton *select = club->selectButton();
    ASSERT_EQ(select->height(), 40);
    // What the window shows, as drawn: the title's strongest ink is the
    // blue, and the first inked column is where the 12 point inset puts it
    // (a glyph's side bearing leaves a pixel or two).
    const QImage shot = select->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QColor blue(0, 122, 255);
    QColor strongest = Qt::white;
    int firstInked = -1;
    for (int x = 0; x < shot.width() / 2; ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            const QColor pixel = shot.pixelColor(x, y);
            const int ink = 3 * 255 - pixel.red() - pixel.green() - pixel.blue();
            if (ink > 60 && firstInked < 0)
                firstInked = x;
            if (ink > 3 * 255 - strongest.red() - strongest.green() - strongest.blue())
                strongest = pixel;
        }
    }
    EXPECT_LE(std::abs(strongest.red() - blue.red()) + std::abs(strongest.green() - blue.green())
            + std::abs(strongest.blue() - blue.blue()),
        24)
        << qPrintable(strongest.name());
    EXPECT_GE(firstInked, 12);
    EXPECT_LE(firstInked, 14);
    // The arrow stands at 95 % of the width, 10 points down.
    const QRect arrow = select->arrowImageView()->geometry();
    EXPECT_LE(std::abs(arrow.x() - select->width() * 0.95), 0.5) << arrow.x();
    EXPECT_EQ(arrow.y(), 10);
    EXPECT_EQ(arrow.size(), QSize(10, 18));
}

// The club table's one section has no rows; its row class is a white band
// at 0.9 opacity, as wide as the screen (the window) and 45 points high.
TEST_F(ClubInformationScreensTest, TheClubTableShowsNoRowsAndItsRowIsAScreenWideBand)
{
    ClubVC *club = showClub("1042");
    EXPECT_EQ(club->numberOfRows(), 0);
    EXPECT_TRUE(club->view()->findChildren<ClubVCCell *>().isEmpty());

    m_window->resize(430, m_window->height());
    std::unique_ptr<ClubVCCell> cell(club->cellForRow(0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), QStringLiteral("ClubVCCell"));
    QWidget *band = cell->backgroundView();
    ASSERT_TRUE(band);
    EXPECT_EQ(band->parentWidget(), cell.get());
    EXPECT_EQ(band->geometry(), QRect(0, 0, 430, 45));
    // Over a black row the band shows 0.9 of white; below it the row stays black.
    cell->setParent(nullptr);
    cell->setBackgroundColor(Qt::black);
    cell->resize(430, 60);
    const QImage drawn = cell->grab().toImage();
    EXPECT_NEAR(qGray(drawn.pixel(200, 20)), 230, 2);
    EXPECT_EQ(qGray(drawn.pixel(200, 55)), 0);
}

TEST_F(ClubInformationScreensTest, ClubDetailsRowsOpenMapDiallerMailAndBrowser)
{
    ClubVC *club = showClub("1042");
    ClubDetailViewController *details = club->clubDetailVC();
    ASSERT_TRUE(details);
    ASSERT_EQ(details->rows().size(), 5u);
    EXPECT_EQ(rowText(details, 0), "Holes: 27");
    EXPECT_EQ(rowText(details, 1), "Heath Road 12\n30159 Hannover");
    EXPECT_EQ(rowText(details, 2), "+49 511 123 456");
    EXPECT_EQ(rowText(details, 3), "office@alder.example");
    EXPECT_EQ(rowText(details, 4), "www.alder.example");
    EXPECT_EQ(
        details->reportButton()->lblTitle()->text(), Localization::text("3953-ButtonTextMissingDataReport"));
    ASSERT_TRUE(runEventsUntil([club] { return !club->isLoadingLogo(); }));
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubDetailViewController").isEmpty());

    // The holes row does nothing; the telephone is dialled without blanks.
    details->selectRow(0);
    details->selectRow(2);
    EXPECT_EQ(m_opened, QStringList({ "tel:+49511123456" }));

    // The web site after the confirmation; "Cancel" opens nothing.
    details->selectRow(4);
    QApplication::processEvents();
    auto *alert = qobject_cast<AlertController *>(m_window->topMostViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), Localization::text("3669-club-AppTitle"));
    alert->tapButton(alert->cancelButtonIndex(), false);
    EXPECT_EQ(m_opened.size(), 1);
    details->selectRow(4);
    QApplication::processEvents();
    alert = qobject_cast<AlertController *>(m_window->topMostViewController());
    ASSERT_TRUE(alert);
    alert->tapButton(alert->buttonTitles().indexOf(Localization::text("275-OK")), false);
    EXPECT_EQ(m_opened.value(1), "http://www.alder.example");

    // The e-mail address gets a mail.
    details->selectRow(3);
    QApplication::processEvents();
    auto *mail = details->view()->findChild<MailComposeDialog *>("clubMail");
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->message().recipients(), QStringList({ "office@alder.example" }));
    mail->cancel();

    // The address shows the club on the standard map.
    details->selectRow(1);
    QApplication::processEvents();
    EXPECT_EQ(navigation()->topViewController()->objectName(), "map");
    EXPECT_EQ(m_mapOptions.value("displayAnnotation").toInt(), 0);
    EXPECT_EQ(m_mapOptions.value("indexNumber").toInt(), 0);
    EXPECT_EQ(m_mapOptions.value("golfClubItem").value<ZRDataItem::Ptr>(), club->data());
    navigation()->popViewController(false);

    // Missing data is reported through the support form.
    details->reportButton()->click();
    QApplication::processEvents();
    auto *form
        = qobject_cast<NavigationController *>(club->navigationController()->presentedViewController());
    ASSERT_TRUE(form);
    EXPECT_EQ(form->topViewController()->title(), Localization::text("3497-SupportModule"));
    form->dismissViewController(false);
    QApplication::processEvents();

    Localization::shared().setLanguage("de");
    ClubVC *german = ClubVC::viewController();
    german->setData(sampleClub("1043"));
    navigation()->pushViewController(german, false);
    ASSERT_TRUE(runEventsUntil([german] {
        return !german->isLoadingLogo() && german->footerSegmentedControl()->numberOfSegments() == 2;
    }));
    EXPECT_EQ(ShownTexts::untranslated(ShownTexts::of(m_window), "de"), QStringList());
    EXPECT_FALSE(ScreenShot::save(m_window, "ClubDetailViewController-de").isEmpty());
}

// A desktop without a dialler (or browser) takes no tel: (or web) address:
// the user is told, and can copy the number or address as shown.
TEST_F(ClubInformationScreensTest, LinksNothingOpensAreOfferedToCopy)
{
    ClubLinks::setUrlOpener([this](const QUrl &url) {
        m_opened << url.toString();
        return false;
    });
    const auto offered = [this](const QString &shown) {
        QApplication::processEvents();
        auto *alert = qobject_cast<AlertController *>(m_window->topMostViewController());
        if (!alert || alert->objectName() != "linkNotOpenedAlert")
            return QString("no alert");
        EXPECT_EQ(alert->message(), Localization::text("ClubLinkNotOpened").arg(shown));
        const int copy = int(alert->buttonTitles().indexOf(Localization::text("ClubLinkCopy")));
        EXPECT_GE(copy, 0);
        QApplication::clipboard()->clear();
        alert->tapButton(copy, false);
        QApplication::processEvents();
        return QApplication::clipboard()->text();
    };
    for (const char *language : { "en", "de" }) {
        SCOPED_TRACE(language);
        Localization::shared().setLanguage(language);
        m_opened.clear();
        ClubVC *club = showClub("1042");
        ClubDetailViewController *details = club->clubDetailVC();
        ASSERT_TRUE(details);
        details->selectRow(2);
        EXPECT_EQ(m_opened, QStringList({ "tel:+49511123456" }));
        QApplication::processEvents();
        EXPECT_FALSE(
            ScreenShot::save(m_window, QStringLiteral("ClubLinkNotOpened-%1").arg(language)).isEmpty());
        EXPECT_EQ(offered("+49 511 123 456"), "+49 511 123 456");
        details->selectRow(4);
        QApplication::processEvents();
        auto *confirm = qobject_cast<AlertController *>(m_window->topMostViewController());
        ASSERT_TRUE(confirm);
        confirm->tapButton(confirm->buttonTitles().indexOf(Localization::text("275-OK")), false);
        EXPECT_EQ(offered("http://www.alder.example"), "http://www.alder.example");
        delete m_window;
        QApplication::processEvents();
    }

    // The club preview's telephone likewise.
    auto *preview = new SCPlaceDownloadVC;
    preview->setData(sampleClub("1043"));
    preview->setCallingModule(1);
    show(preview);
    preview->placeTel()->click();
    EXPECT_EQ(offered("+41 44 555 01 01"), "+41 44 555 01 01");
}

// The report button says all of its words in every language, on two lines
// where one does not hold them ("Signaler des données du club manq…").
TEST_F(ClubInformationScreensTest, TheReportButtonShowsItsWholeTitle)
{
    for (const QString &language : Localization::languageCodes()) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        ClubVC *club = showClub("1042");
        ClubDetailViewController *details = club->clubDetailVC();
        ASSERT_TRUE(details);
        QApplication::processEvents();
        Label *title = details->reportButton()->lblTitle();
        ASSERT_TRUE(title->isVisible());
        EXPECT_EQ(title->shownText(), title->text()) << "cut";
        // Every line of the wrapped title stands inside the label and the
        // button.
        const QRect needed = title->fontMetrics().boundingRect(
            QRect(0, 0, title->width(), 1000), Qt::TextWordWrap, title->text());
        EXPECT_LE(needed.height(), title->height()) << title->text().toStdString();
        // Centred in the label, the lines stand inside the button.
        const int top = title->geometry().top() + (title->height() - needed.height()) / 2;
        EXPECT_GE(top, 0);
        EXPECT_LE(top + needed.height(), details->reportButton()->height());
        if (language == "en" || language == "de" || language == "fr") {
            EXPECT_FALSE(ScreenShot::save(m_window, "ClubDetailViewController_" + language).isEmpty());
        }
        delete m_window;
        QApplication::processEvents();
    }
}

TEST_F(ClubInformationScreensTest, ClubDetailsWithOnlyAnAddressAndNoMail)
{
    const ZRDataItem::Ptr record = ZRDataItem::create();
    record->addStringProperty("id", "1099");
    record->addStringProperty("address_1", "Dune 1");
    record->addStringProperty("city_town", "Leiden");
    ClubDetailViewController *details = ClubDetailViewController::viewController();
    details->setData(record);
    show(details);
    ASSERT_EQ(details->rows().size(), 1u);
    EXPECT_EQ(details->rows()[0].kind, ClubContact::DetailRow::Address);
    details->selectRow(0);
    QApplication::processEvents();
    EXPECT_EQ(navigation()->topViewController()->objectName(), "map");
    navigation()->popViewController(false);

    // Without mail the e-mail row says so.
    AppConfig::shared().setOverride(MailSettings::kEnabled, "no");
    record->addStringProperty("email", "club@dune.example");
    ClubDetailViewController *withMail = ClubDetailViewController::viewController();
    withMail->setData(record);
    navigation()->pushViewController(withMail, false);
    QApplication::processEvents();
    withMail->openEmail();
    QApplication::processEvents();
    auto *alert = qobject_cast<AlertController *>(m_window->topMostViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), Localization::text("3684-TextMailSetupError"));
}

TEST_F(ClubInformationScreensTest, PreviewShowsTheClubAndDownloadsItFavouriteFirst)
{
    const ZRDataItem::Ptr club = sampleClub("1043");
    ASSERT_TRUE(club);
    auto *preview = new SCPlaceDownloadVC;
    preview->setData(club);
    preview->setCallingModule(1);
    show(preview);
    ASSERT_TRUE(runEventsUntil([preview] { return !preview->thumbnailView()->image().isNull(); }));
    EXPECT_TRUE(QFile::exists(dataPath("thumbnail-1043.jpg")));
    EXPECT_EQ(preview->placeName()->text(), "Golfclub Zürichsee (Sample)");
    EXPECT_EQ(preview->placeTel()->lblTitle()->text(), "Phone: +41 44 555 01 01");
    EXPECT_EQ(preview->placeEmail()->lblTitle()->text(), "E-mail: info@zuerichsee-golf.example");
    EXPECT_TRUE(preview->placeWeb()->isVisible());
    EXPECT_EQ(preview->downloadButton()->title(), Localization::text("296-ButtonWeiter"));
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceDownloadVC").isEmpty());

    preview->placeTel()->click();
    EXPECT_EQ(m_opened, QStringList({ "tel:+41445550101" }));
    preview->placeAdressButton()->click();
    QApplication::processEvents();
    EXPECT_EQ(navigation()->topViewController()->objectName(), "map");
    EXPECT_EQ(m_mapOptions.value("displayAnnotation").toInt(), 0);
    navigation()->popViewController(false);
    QApplication::processEvents();

    preview->downloadButton()->click();
    EXPECT_FALSE(preview->downloadButton()->isEnabled());
    ASSERT_TRUE(runEventsUntil(
        [this] { return qobject_cast<SCPlaceChooseVC *>(navigation()->topViewController()); }));
    auto *choose = qobject_cast<SCPlaceChooseVC *>(navigation()->topViewController());
    ASSERT_TRUE(choose->data());
    ASSERT_GT(choose->data()->numberOfChilds(), 0);
    for (const ZRDataItem::Ptr &course : choose->data()->children())
        EXPECT_EQ(course->stringProperty("$clubid$"), "1043");
    EXPECT_EQ(SCClubFavoritesDC::sharedInstanceOf().getClubData("1043")->stringProperty("id"), "1043");
    const ZRDataItem::Ptr stored = ZRDataItem::load("club-1043");
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->hasProperty("childIds"));
}

TEST_F(ClubInformationScreensTest, PreviewOfAFavouriteAsksNothingAndHidesAMissingWebSite)
{
    const ZRDataItem::Ptr club = sampleClub("1053");
    ASSERT_TRUE(club);
    club->addStringProperty("website", "");
    ASSERT_TRUE(server().reset());
    Localization::shared().setLanguage("de");
    auto *preview = new SCPlaceDownloadVC;
    preview->setData(club);
    preview->setIsFavorites(true);
    show(preview);
    EXPECT_FALSE(preview->placeWeb()->isVisible());
    // No logo file: the view stays empty.
    EXPECT_TRUE(preview->thumbnailView()->image().isNull());
    EXPECT_FALSE(ScreenShot::save(m_window, "SCPlaceDownloadVC-de").isEmpty());
    preview->downloadButton()->click();
    QApplication::processEvents();
    auto *choose = qobject_cast<SCPlaceChooseVC *>(navigation()->topViewController());
    ASSERT_TRUE(choose);
    EXPECT_TRUE(choose->isFavorites());
    EXPECT_TRUE(endpointRequests().isEmpty());
}
