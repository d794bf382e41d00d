// Archiving a round, the archive list and the archive viewer, and the
// scorecard sheet screen, on real rounds in the test's sandbox: real files,
// real widgets, real pictures.
#include "../../scorecard/ui/ScorecardScreensSupport.h"
#include "DocumentRounds.h"
#include "DocumentTestSupport.h"

#include "AppConfig.h"
#include "AppState.h"
#include "DocumentScreens.h"
#include "DocumentViewer.h"
#include "KeyEvents.h"
#include "Label.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "MailReader.h"
#include "MailSettings.h"
#include "MainQueue.h"
#include "ModuleScreens.h"
#include "PdfTools.h"
#include "PrintController.h"
#include "PrintDialogs.h"
#include "PrintPhotoPageRenderer.h"
#include "ProgressOverlay.h"
#include "SCArchiveFiles.h"
#include "SCDocGenerator.h"
#include "SCRecordKeys.h"
#include "SCRoundArchiveCell.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundArchiveVC.h"
#include "SCScorecardVC.h"
#include "Sandbox.h"
#include "ScorecardArchiver.h"
#include "TableViewCell.h"
#include "Toolbar.h"
#include "WebView.h"
#include "ZRTableView.h"
#include "ZoomView.h"

#include "../../platform/ui/WebPageTestSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGraphicsPixmapItem>
#include <QImage>
#include <QKeySequence>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPageSize>
#include <QPointingDevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QWheelEvent>

namespace {

class ScorecardArchiveScreensTest : public DocumentRounds, public ScorecardScreenTest
{
protected:
    using ScorecardScreenTest::settle;

    void SetUp() override
    {
        DocumentRounds::SetUp();
        Localization::shared().setLanguage(QStringLiteral("en"));
        DocumentScreens::registerModuleScreens();
        SCRoundArchiveDC::sharedInstanceOf().load();
    }

    void TearDown() override
    {
        closeTab();
        ModuleScreens::reset();
        DocumentRounds::TearDown();
    }

    static SCRoundArchiveDC &archive() { return SCRoundArchiveDC::sharedInstanceOf(); }

    static QStringList filesOf(const QString &id)
    {
        QStringList present;
        for (const QString &ending : SCArchiveFiles::endings()) {
            if (QFile::exists(SCArchiveFiles::path(id, ending)))
                present.append(ending);
        }
        return present;
    }

    // The list pushed on the start screen's navigation, as its archive
    // button does.
    SCRoundArchiveVC *openList()
    {
        openTab();
        auto *list = new SCRoundArchiveVC;
        m_navigation->pushViewController(list, false);
        settle();
        return list;
    }

    // Where the page shows its picture, in the view's pixels.
    static QRectF shownPicture(WebView *web)
    {
        QVariant rect;
        web->runJavaScript(
            QStringLiteral("(function() { var r = document.images[0].getBoundingClientRect();"
                           " return [r.left, r.top, r.width, r.height]; })()"),
            [&rect](const QVariant &value) { rect = value; }, WebView::World::Application);
        if (!waitUntil([&] { return rect.isValid(); }, 20000) || rect.toList().size() != 4)
            return {};
        const QVariantList r = rect.toList();
        const qreal zoom = web->zoomFactor();
        return { r[0].toDouble() * zoom, r[1].toDouble() * zoom, r[2].toDouble() * zoom,
            r[3].toDouble() * zoom };
    }

    static std::string shownPictureText(WebView *web)
    {
        const QRectF r = shownPicture(web);
        return QStringLiteral("shown at %1,%2, %3 x %4 at zoom %5")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(web->zoomFactor())
            .toStdString();
    }

    // Waits until the page shows its picture from the view's left edge, the
    // given width wide (the page takes up a new zoom a moment after the
    // view).
    static bool showsPictureAcross(WebView *web, qreal width)
    {
        return waitUntil(
            [&] {
                const QRectF shown = shownPicture(web);
                return std::abs(shown.left()) <= 1 && std::abs(shown.width() - width) <= 1;
            },
            20000);
    }

    // Archives the round of the fixture under the clock's next minute.
    QString archiveRound()
    {
        const QDateTime now = Clock::now();
        Clock::setCurrent(std::make_shared<ManualClock>(now.addSecs(60)));
        return ScorecardArchiver::archive(round());
    }
};

} // namespace

TEST_F(ScorecardArchiveScreensTest, ArchivingWritesFiveFilesWithOneIdAndPutsTheRecordOnTop)
{
    playNineHoleRound();
    const QString first = archiveRound();
    const QString second = archiveRound();
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(SCArchiveFiles::isValidId(second));
    EXPECT_EQ(filesOf(second), SCArchiveFiles::endings());
    EXPECT_EQ(AppState::shared().sFileName, second);

    // 10 + 35 + Eva (no statistics) 370 + Finn (green, putts) 470 + 10 wide,
    // 510 + 95 high.
    const QImage picture(SCArchiveFiles::picturePath(second));
    EXPECT_EQ(picture.size(), QSize(895, 605));
    const ZRDataItem::Ptr copy = ZRDataItem::fromData([&] {
        QFile file(SCArchiveFiles::path(second, QStringLiteral(".data")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->stringProperty(SCRecordKeys::kScorecardImageId), second);
    EXPECT_FALSE(copy->booleanProperty(QStringLiteral("$active$")));

    ASSERT_EQ(archive().numberOfRecords(), 2);
    EXPECT_EQ(archive().recordAtIndex(0)->stringProperty(SCRecordKeys::kScorecardImageId), second);
    EXPECT_EQ(archive().recordAtIndex(1)->stringProperty(SCRecordKeys::kScorecardImageId), first);
    // The round file is untouched until the round screen finishes it.
    EXPECT_TRUE(QFile::exists(documents() + QStringLiteral("/data/$game$.data")));
}

TEST_F(ScorecardArchiveScreensTest, FailedArchivingLosesNothingAndLeavesNoFiles)
{
    playNineHoleRound();
    const QString roundFile = documents() + QStringLiteral("/data/$game$.data");
    const struct
    {
        const char *what;
        QString blocked; // a folder in the way of this file
    } cases[] = {
        { "archive folder", documents() + QStringLiteral("/archive") },
        { "archive list", documents() + QStringLiteral("/data/gameArchive.data") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(c.blocked);
        QDir(c.blocked).removeRecursively();
        // A file where the folder must be, or a folder where the file must be.
        if (QString(c.what) == QLatin1String("archive folder")) {
            QFile file(c.blocked);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(QDir().mkpath(c.blocked + QStringLiteral("/blocked")));
        }
        EXPECT_TRUE(archiveRound().isEmpty());
        EXPECT_EQ(archive().numberOfRecords(), 0);
        EXPECT_TRUE(round().hasActiveRound());
        EXPECT_TRUE(QFile::exists(roundFile));
        const QDir folder(SCArchiveFiles::folderPath());
        EXPECT_TRUE(folder.entryList(QDir::Files).isEmpty())
            << folder.entryList(QDir::Files).join(u',').toStdString();
        QFile::remove(c.blocked);
        QDir(c.blocked).removeRecursively();
    }
}

TEST_F(ScorecardArchiveScreensTest, DeletingRemovesExactlyTheRoundsOwnFiles)
{
    playNineHoleRound();
    const QString kept = archiveRound();
    const QString deleted = archiveRound();
    // A record whose id would reach outside the archive touches no file.
    const ZRDataItem::Ptr forged = ZRDataItem::create();
    forged->addStringProperty(SCRecordKeys::kScorecardImageId, QStringLiteral("../data/$game$"));
    forged->addStringProperty(SCRecordKeys::kTitle, QStringLiteral("Forged"));
    forged->addDateProperty(SCRecordKeys::kAddedDate, Clock::now().addSecs(3600));
    ASSERT_TRUE(archive().addRecord(forged));
    ASSERT_EQ(archive().recordAtIndex(0), forged);

    SCRoundArchiveVC *list = openList();
    ASSERT_EQ(list->tableView()->rowCount(), 3);
    list->commitDelete(list->tableView(), 0);
    EXPECT_TRUE(QFile::exists(documents() + QStringLiteral("/data/$game$.data")));
    list->commitDelete(list->tableView(), 0);
    EXPECT_TRUE(filesOf(deleted).isEmpty());
    EXPECT_EQ(filesOf(kept), SCArchiveFiles::endings());
    ASSERT_EQ(archive().numberOfRecords(), 1);
    EXPECT_EQ(m_navigation->topViewController(), list);

    // A round whose picture is gone cannot be opened, and can be deleted.
    ASSERT_TRUE(QFile::remove(SCArchiveFiles::picturePath(kept)));
    list->didSelectRow(list->tableView(), 0);
    settle();
    expectMessage(list, QStringLiteral("2814-SCNotFound"));
    list->commitDelete(list->tableView(), 0);
    settle();
    EXPECT_TRUE(filesOf(kept).isEmpty());
    EXPECT_EQ(archive().numberOfRecords(), 0);
    EXPECT_EQ(m_navigation->topViewController(), m_start.data()) << "the empty list closes itself";
}

TEST_F(ScorecardArchiveScreensTest, RowsSwitchBetweenThreeAndTwoLines)
{
    const struct
    {
        QString title, subtitle;
        QString firstLine;
        bool infoShown;
        int dateY;
    } rows[] = {
        { QStringLiteral("GC Nord"), QStringLiteral("Championship"), QStringLiteral("GC Nord"), true,
            SCRoundArchiveCell::kDateTop },
        { QString(), QStringLiteral("Championship"), QStringLiteral("Championship"), false, 30 },
        { QStringLiteral("GC Nord"), QString(), QStringLiteral("GC Nord"), false, 30 },
        // The same row reused for a record with both names again.
        { QStringLiteral("GC Süd"), QStringLiteral("Kurzplatz"), QStringLiteral("GC Süd"), true,
            SCRoundArchiveCell::kDateTop },
    };
    SCRoundArchiveCell cell(QStringLiteral("row"));
    cell.resize(390, 70);
    cell.show();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.firstLine.toStdString());
        const ZRDataItem::Ptr record = ZRDataItem::create();
        record->addStringProperty(SCRecordKeys::kTitle, row.title);
        record->addStringProperty(SCRecordKeys::kSubtitle, row.subtitle);
        record->addStringProperty(SCRecordKeys::kInfo, QStringLiteral("15.06.2026"));
        cell.applyData(record);
        EXPECT_EQ(cell.titleLabel()->text(), row.firstLine);
        EXPECT_EQ(cell.infoLabel()->isVisible(), row.infoShown);
        EXPECT_EQ(cell.dateLabel()->geometry().y(), row.dateY);
        EXPECT_EQ(cell.dateLabel()->text(), QStringLiteral("15.06.2026"));
    }
}

// The date line of a three-line row stands inside its row, above the
// separator, with room to spare under its text: the list showed it cut by
// the row's bottom edge.
TEST_F(ScorecardArchiveScreensTest, TheDateLineStandsInsideItsRow)
{
    playEighteenHoleRound();
    ASSERT_FALSE(archiveRound().isEmpty());
    for (const QString language : { "en", "de", "fr" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        SCRoundArchiveVC *list = openList();
        auto *cell = qobject_cast<SCRoundArchiveCell *>(list->tableView()->cellForRow(0));
        ASSERT_TRUE(cell);
        settle();
        ASSERT_TRUE(cell->infoLabel()->isVisible());
        const QRect date = cell->dateLabel()->geometry();
        EXPECT_LE(date.bottom(), cell->height() - 2) << "the label runs past the row";
        // The lowest dark pixel of the drawn date, and the row's bottom.
        const QImage drawn = cell->grab().toImage();
        int lowest = -1;
        for (int y = date.top(); y < drawn.height(); ++y)
            for (int x = date.left(); x < date.left() + 120 && x < drawn.width(); ++x)
                if (qGray(drawn.pixel(x, y)) < 100)
                    lowest = y;
        ASSERT_GE(lowest, date.top()) << "no date drawn";
        EXPECT_LE(lowest, cell->height() - 5) << "the date's text stands on the row's edge";
        ScreenShot::save(m_window, "SCRoundArchive_Row_" + language);
        closeTab();
    }
}

TEST_F(ScorecardArchiveScreensTest, RowDatesFollowTheAppLanguage)
{
    // Archived under English on 15 June 2026 (UTC); the list is opened later
    // in other languages, each with its own day layout from its table.
    playEighteenHoleRound();
    ASSERT_FALSE(archiveRound().isEmpty());
    ASSERT_EQ(archive().recordAtIndex(0)->stringProperty(SCRecordKeys::kInfo), QStringLiteral("15/06/2026"));
    const struct
    {
        const char *language;
        QString date;
    } cases[] = {
        { "de", QStringLiteral("15.06.2026") },
        { "sv", QStringLiteral("2026-06-15") },
        { "en", QStringLiteral("15/06/2026") },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.language);
        Localization::shared().setLanguage(QString::fromLatin1(c.language));
        SCRoundArchiveVC *list = openList();
        auto *cell = qobject_cast<SCRoundArchiveCell *>(list->tableView()->cellForRow(0));
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->dateLabel()->text(), c.date);
        closeTab();
    }
}

TEST_F(ScorecardArchiveScreensTest, MovedRowsKeepTheirPlace)
{
    playNineHoleRound();
    const QString oldest = archiveRound();
    const QString older = archiveRound();
    const QString newer = archiveRound();
    SCRoundArchiveVC *list = openList();
    list->moveRow(0, 0);
    EXPECT_EQ(archive().recordAtIndex(0)->stringProperty(SCRecordKeys::kScorecardImageId), newer);
    list->moveRow(0, 1);
    settle();
    EXPECT_EQ(archive().recordAtIndex(0)->stringProperty(SCRecordKeys::kScorecardImageId), older);
    auto *cell = qobject_cast<SCRoundArchiveCell *>(list->tableView()->cellForRow(0));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->record()->stringProperty(SCRecordKeys::kScorecardImageId), older);

    // Dragged with the mouse while editing: the top row goes to the bottom,
    // let go past the middle of the last row.
    TableView *table = list->tableView();
    table->setEditing(true);
    settle();
    TableViewCell *top = table->cellForRow(0);
    ASSERT_TRUE(top);
    // Events at a screen point, to the row wherever it is now.
    const auto send = [](QWidget *widget, QEvent::Type type, const QPoint &global) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(
            type, widget->mapFromGlobal(QPointF(global)), QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    const QPoint grip = top->mapToGlobal(QPoint(top->width() - 100, 35));
    send(top, QEvent::MouseButtonPress, grip);
    for (int dy = 20; dy <= 120; dy += 20)
        send(top, QEvent::MouseMove, grip + QPoint(0, dy));
    EXPECT_EQ(top->y(), 120) << "the row follows the pointer";
    send(top, QEvent::MouseButtonRelease, grip + QPoint(0, 120));
    settle();
    const QStringList dragged = { newer, oldest, older };
    const auto order = [] {
        QStringList ids;
        for (int row = 0; row < archive().numberOfRecords(); ++row)
            ids.append(archive().recordAtIndex(row)->stringProperty(SCRecordKeys::kScorecardImageId));
        return ids;
    };
    EXPECT_EQ(order(), dragged);
    // Kept in the file: the list read again shows the user's order.
    archive().load();
    EXPECT_EQ(order(), dragged);
    closeTab();
    list = openList();
    cell = qobject_cast<SCRoundArchiveCell *>(list->tableView()->cellForRow(2));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->record()->stringProperty(SCRecordKeys::kScorecardImageId), older);
}

TEST_F(ScorecardArchiveScreensTest, ViewerShowsTheArchivedPictureAndSavesCopiesUnderFreshNames)
{
    playNineHoleRound();
    const QString id = archiveRound();
    SCRoundArchiveVC *list = openList();
    list->didSelectRow(list->tableView(), 0);
    auto *viewer = qobject_cast<DocumentViewer *>(m_navigation->presentedViewController());
    ASSERT_TRUE(viewer);
    // The kit's document viewer shows the picture file in its web view, in
    // the zoomed-out configuration.
    EXPECT_EQ(viewer->filename(), SCArchiveFiles::picturePath(id));
    WebView *web = viewer->webView();
    ASSERT_TRUE(web);
    // The overlay's second starts when the engine reports the load, which
    // may come well after the page shows its picture; watched before the
    // event loop could deliver it.
    bool loaded = false;
    QObject::connect(web, &WebView::loadFinished, web, [&loaded] { loaded = true; });
    settle();
    EXPECT_EQ(web->configuration(), WebView::Configuration::ZoomOut);
    ASSERT_TRUE(
        waitUntil([&] { return web->url() == QUrl::fromLocalFile(SCArchiveFiles::picturePath(id)); }, 20000))
        << web->url().toString().toStdString();
    QVariant width;
    web->runJavaScript(QStringLiteral("document.images.length ? document.images[0].naturalWidth : 0"),
        [&width](const QVariant &value) { width = value; });
    ASSERT_TRUE(waitUntil([&] { return width.isValid(); }, 20000));
    EXPECT_EQ(width.toInt(), 895);
    // Not at the zoomed-out setting's half scale, nor at the view's width,
    // where two players' text would be too small to read: as wide as its
    // capitals stand 7 of their 8 pixels (12-pixel text) tall.
    ASSERT_TRUE(waitUntil([&] { return viewer->isPictureFitted(); }, 20000));
    EXPECT_TRUE(showsPictureAcross(web, 895 * 7.0 / 8.0)) << shownPictureText(web);

    // The progress overlay turns while the picture loads and goes a second
    // after the load (the test's clock stands still until moved).
    ASSERT_TRUE(waitUntil([&] { return viewer->progressOverlay() != nullptr; }));
    EXPECT_TRUE(ProgressOverlay::overlaysOn(viewer->view()).contains(viewer->progressOverlay()));
    ASSERT_TRUE(waitUntil([&] { return loaded; }, 20000));
    settle(200);
    MainQueue::drain();
    EXPECT_NE(viewer->progressOverlay(), nullptr) << "hidden before its second";
    auto clock = std::dynamic_pointer_cast<ManualClock>(Clock::current());
    ASSERT_TRUE(clock);
    clock->advance(0.9);
    MainQueue::drain();
    EXPECT_NE(viewer->progressOverlay(), nullptr) << "hidden before its second";
    clock->advance(0.1);
    MainQueue::drain();
    EXPECT_TRUE(waitUntil([&] { return viewer->progressOverlay() == nullptr; }));
    EXPECT_TRUE(ProgressOverlay::overlaysOn(viewer->view()).isEmpty());

    // The pictures folder comes from the user's folder settings.
    const QString config = root() + QStringLiteral("/config");
    const QString pictures = root() + QStringLiteral("/Bilder");
    QDir().mkpath(config);
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_PICTURES_DIR=\"" + pictures.toUtf8() + "\"\n");
    dirs.close();
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    const QString firstCopy = viewer->saveImageToCameraRoll();
    const QString secondCopy = viewer->saveImageToCameraRoll();
    qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_TRUE(firstCopy.startsWith(pictures + u'/'));
    EXPECT_TRUE(secondCopy.startsWith(pictures + u'/'));
    EXPECT_NE(firstCopy, secondCopy);
    EXPECT_EQ(QImage(secondCopy).size(), QSize(895, 605));

    // Closing returns to the list, the navigation bar shown.
    viewer->closeDocument();
    settle();
    EXPECT_EQ(m_navigation->presentedViewController(), nullptr);
    EXPECT_FALSE(m_navigation->isNavigationBarHidden());
}

namespace {

// The job the shared print controller holds, printed to a PDF: its page
// count and whether the first page carries ink.
std::pair<int, bool> printedJob(const QString &pdf)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!PrintController::shared().printTo(printer))
        return { 0, false };
    return { PdfTools::pageCount(pdf), !PdfTools::words(pdf, 1).isEmpty() };
}

// The rows of `box` of a picture that hold ink: how tall what is drawn
// there is.
int inkRows(const QImage &picture, const QRect &box)
{
    int rows = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        bool ink = false;
        for (int x = box.left(); x <= box.right() && !ink; ++x)
            ink = qGray(picture.pixel(x, y)) < 128;
        rows += ink ? 1 : 0;
    }
    return rows;
}

} // namespace

// The sheet of four players over eighteen holes is four times as wide as the
// viewer: at the viewer's width its text would be too small to read. It
// opens from its left edge as wide as its text reads: the hole numbers'
// digits (as tall as the capitals) at least 7 pixels tall as the page draws
// the picture, the height of the smallest grid (5 by 7) on which every
// capital and digit is told apart. Ctrl with the wheel, Ctrl and + (or =,
// the plus key unshifted) and -, and a pinch on a touchpad zoom it; the
// keys by the wheel's notch, wherever in the viewer the keys are, and within
// the engine's range (0.25 to 5).
TEST_F(ScorecardArchiveScreensTest, AFourPlayerSheetOpensReadableAndZooms)
{
    playEighteenHoleRound();
    const QString id = archiveRound();
    const QImage picture(SCArchiveFiles::picturePath(id));
    // Hole 1's number in the hole column (x 10 + 13, its row from y 250).
    const int digitRows = inkRows(picture, QRect(20, 251, 16, 18));
    ASSERT_GE(digitRows, 8);
    SCRoundArchiveVC *list = openList();
    ASSERT_GT(picture.width(), 4 * m_window->width());
    ASSERT_TRUE(KeyEvents::activate(m_window));
    list->didSelectRow(list->tableView(), 0);
    auto *viewer = qobject_cast<DocumentViewer *>(m_navigation->presentedViewController());
    ASSERT_TRUE(viewer);
    WebView *web = viewer->webView();
    ASSERT_TRUE(waitUntil([&] { return viewer->isPictureFitted(); }, 20000));
    ASSERT_TRUE(waitUntil(
        [&] {
            const QRectF shown = shownPicture(web);
            return std::abs(shown.left()) <= 1 && shown.width() > web->width();
        },
        20000))
        << shownPictureText(web);
    const qreal opened = shownPicture(web).width();
    EXPECT_GE(digitRows * opened / picture.width(), 7.0) << shownPictureText(web);
    const qreal fittedZoom = web->zoomFactor();

    // A click on the picture (the engine would enlarge or shrink it, and
    // scroll it sideways) leaves it where and as wide as it is.
    webtest::evaluate(web,
        QStringLiteral(
            "window.addEventListener('click', function () { window.clicks = (window.clicks || 0) + 1; },"
            " true)"));
    const QPointF inView(web->width() / 2.0, shownPicture(web).center().y());
    ASSERT_TRUE(webtest::clickAt(web, inView / fittedZoom));
    ASSERT_TRUE(waitUntil(
        [&] { return webtest::evaluate(web, QStringLiteral("window.clicks || 0")).toInt() == 1; }, 20000));
    EXPECT_TRUE(showsPictureAcross(web, opened)) << shownPictureText(web);

    QWidget *input = web->inputWidget();
    ASSERT_TRUE(input);
    const QPointF middle(input->width() / 2.0, input->height() / 3.0);
    QWheelEvent wheel(middle, input->mapToGlobal(middle), QPoint(), QPoint(0, 120), Qt::NoButton,
        Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(input, &wheel);
    ASSERT_TRUE(waitUntil([&] { return web->zoomFactor() > fittedZoom; }, 20000));
    const qreal notch = web->zoomFactor() - fittedZoom;
    EXPECT_TRUE(showsPictureAcross(web, opened * web->zoomFactor() / fittedZoom)) << shownPictureText(web);

    // A pinch: each step zooms by its value, spreading the fingers by 50 %
    // and then closing them by 20 %.
    const qreal wheeledZoom = web->zoomFactor();
    const auto pinch = [&](Qt::NativeGestureType type, qreal value) {
        QNativeGestureEvent event(type, QPointingDevice::primaryPointingDevice(), 2, middle, middle,
            input->mapToGlobal(middle), value, QPointF(), 0);
        QApplication::sendEvent(input, &event);
    };
    pinch(Qt::BeginNativeGesture, 0);
    pinch(Qt::ZoomNativeGesture, 0.5);
    EXPECT_NEAR(web->zoomFactor(), wheeledZoom * 1.5, 0.01);
    pinch(Qt::ZoomNativeGesture, -0.2);
    pinch(Qt::EndNativeGesture, 0);
    EXPECT_NEAR(web->zoomFactor(), wheeledZoom * 1.5 * 0.8, 0.01);
    EXPECT_TRUE(showsPictureAcross(web, opened * web->zoomFactor() / fittedZoom)) << shownPictureText(web);

    // The keys: in the page, and on the toolbar's Back.
    auto *back = viewer->toolbar()->findChild<QAbstractButton *>();
    ASSERT_TRUE(back);
    const struct
    {
        QWidget *focus;
        int key;
        Qt::KeyboardModifiers modifiers;
        int notches;
    } keys[] = {
        { input, Qt::Key_Plus, Qt::ControlModifier, 1 },
        { input, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier, 1 },
        { input, Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, 1 },
        { input, Qt::Key_Equal, Qt::ControlModifier, 1 },
        { input, Qt::Key_Minus, Qt::ControlModifier, -1 },
        { back, Qt::Key_Plus, Qt::ControlModifier, 1 },
        { back, Qt::Key_Equal, Qt::ControlModifier, 1 },
        { back, Qt::Key_Minus, Qt::ControlModifier, -1 },
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(QKeySequence(QKeyCombination(k.modifiers, Qt::Key(k.key))).toString().toStdString()
            + (k.focus == input ? " in the page" : " on Back"));
        web->setZoomFactor(fittedZoom);
        k.focus->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(k.focus->hasFocus());
        KeyEvents::press(m_window, k.key, k.modifiers);
        EXPECT_NEAR(web->zoomFactor(), fittedZoom + k.notches * notch, 1e-6);
        EXPECT_EQ(m_navigation->presentedViewController(), viewer) << "the key did more than zoom";
    }
    // A notch beyond the engine's range is not taken.
    for (const auto &[start, key] : { std::pair { 4.95, Qt::Key_Plus }, std::pair { 0.3, Qt::Key_Minus } }) {
        web->setZoomFactor(start);
        KeyEvents::press(m_window, key, Qt::ControlModifier);
        EXPECT_NEAR(web->zoomFactor(), start, 1e-6);
    }
}

TEST_F(ScorecardArchiveScreensTest, ARoundWithoutPrintDocumentPrintsWhatItHas)
{
    // A round synced from another device has no print document.
    playNineHoleRound();
    const QString id = archiveRound();
    ASSERT_TRUE(QFile::remove(SCArchiveFiles::path(id, QStringLiteral("_Print.html"))));
    SCRoundArchiveVC *list = openList();
    list->didSelectRow(list->tableView(), 0);
    settle();
    auto *viewer = qobject_cast<DocumentViewer *>(m_navigation->presentedViewController());
    ASSERT_TRUE(viewer);

    // Its sheet picture, on one page.
    viewer->printImage();
    settle();
    EXPECT_EQ(PrintController::shared().printInfo().outputType, PrintController::OutputType::Photo);
    ASSERT_TRUE(dynamic_cast<PrintPhotoPageRenderer *>(PrintController::shared().pageRenderer()));
    EXPECT_FALSE(static_cast<PrintPhotoPageRenderer *>(PrintController::shared().pageRenderer())
                     ->imageToPrint()
                     .isNull());
    rejectPrintDialog(*m_window);

    // Without the picture: the screen document, with the round's words.
    ASSERT_TRUE(QFile::remove(SCArchiveFiles::picturePath(id)));
    viewer->printImage();
    settle();
    EXPECT_EQ(PrintController::shared().printInfo().outputType, PrintController::OutputType::General);
    const auto [pages, inked] = printedJob(root() + QStringLiteral("/screen.pdf"));
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(inked) << "not a blank page";
    rejectPrintDialog(*m_window);

    // With nothing to print: the user is told, and no blank page prints.
    ASSERT_TRUE(QFile::remove(SCArchiveFiles::path(id, QStringLiteral(".html"))));
    viewer->printImage();
    settle();
    expectMessage(viewer, QStringLiteral("TextSCNotPrintable"));
    EXPECT_TRUE(m_window->findChildren<QPrintDialog *>().isEmpty()
        || !m_window->findChildren<QPrintDialog *>().constLast()->isVisible());
}

namespace {

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The viewer mails the archived round's own documents, in the format chosen
// in its menus and only that one; without a mail server the mail is saved
// in the outbox as an .eml file.
TEST_F(ScorecardArchiveScreensTest, ViewerMailsTheArchivedRoundsChosenDocument)
{
    playNineHoleRound();
    const QString id = archiveRound();
    AppConfig::shared().setOverride(MailSettings::kServer, QString());
    SCRoundArchiveVC *list = openList();
    list->didSelectRow(list->tableView(), 0);
    settle();
    auto *viewer = qobject_cast<DocumentViewer *>(m_navigation->presentedViewController());
    ASSERT_TRUE(viewer);

    const struct
    {
        QString entry;
        QString ending;
        QByteArray mimeType;
    } formats[] = {
        { QStringLiteral("3159-SendHtml"), QStringLiteral(".html"), "text/html" },
        { QStringLiteral("3161-SendCSV"), QStringLiteral(".csv"), "text/csv" },
        { QStringLiteral("3160-SendImage"), QStringLiteral(".png"), "image/png" },
    };
    QStringList outbox;
    for (const auto &format : formats) {
        viewer->sendAsEmail();
        settle();
        tapAction(viewer->shareMenu(), QStringLiteral("1360-EmailShare"));
        tapAction(viewer->mailFormatMenu(), format.entry);
        QPointer<MailComposeDialog> dialog = viewer->mailDialog();
        ASSERT_TRUE(dialog) << format.entry.toStdString();
        dialog->recipientsField()->setText(QStringLiteral("me@example.org"));
        dialog->send();
        ASSERT_TRUE(waitUntil([&] { return !dialog; })) << format.entry.toStdString();
        // The composer's notice of where the mail went.
        AlertController *notice = alertOver(viewer);
        ASSERT_TRUE(notice) << format.entry.toStdString();
        notice->tapButton(0, false);
        settle();

        QStringList now
            = QDir(MailComposer::outboxPath()).entryList({ QStringLiteral("*.eml") }, QDir::Files);
        for (const QString &old : std::as_const(outbox))
            now.removeOne(old);
        ASSERT_EQ(now.size(), 1) << format.entry.toStdString();
        outbox.append(now.first());
        const ReadMail mail
            = ReadMail::parse(fileBytes(QDir(MailComposer::outboxPath()).filePath(now.first())));
        ASSERT_EQ(mail.parts.size(), 2) << format.entry.toStdString();
        EXPECT_EQ(mail.parts[1].contentType, format.mimeType);
        const QByteArray archived = fileBytes(SCArchiveFiles::path(id, format.ending));
        EXPECT_FALSE(archived.isEmpty());
        EXPECT_EQ(mail.parts[1].body, archived) << format.entry.toStdString();
    }
}

// Printing from the viewer prints the archived round's print document (an
// HTML job with page numbers), with the one print controller the viewer
// keeps; the job on paper carries what that document says.
TEST_F(ScorecardArchiveScreensTest, ViewerPrintsTheArchivedPrintDocument)
{
    playNineHoleRound();
    const QString id = archiveRound();
    // A word only this copy of the print document has.
    const QString printPath = SCArchiveFiles::path(id, QStringLiteral("_Print.html"));
    QString html = QString::fromUtf8(fileBytes(printPath));
    ASSERT_TRUE(html.contains(QStringLiteral("</body>")));
    html.replace(QStringLiteral("</body>"), QStringLiteral("<p>Archivedprintcopy</p></body>"));
    QFile file(printPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(html.toUtf8());
    file.close();

    SCRoundArchiveVC *list = openList();
    list->didSelectRow(list->tableView(), 0);
    settle();
    auto *viewer = qobject_cast<DocumentViewer *>(m_navigation->presentedViewController());
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->printingController(), nullptr) << "made on the first print";
    viewer->sendAsEmail();
    settle();
    tapAction(viewer->shareMenu(), QStringLiteral("3007-TextPrint"));
    AppPrintingController *controller = viewer->printingController();
    ASSERT_TRUE(controller);
    EXPECT_EQ(PrintController::shared().printInfo().outputType, PrintController::OutputType::General);
    const QString pdf = root() + QStringLiteral("/archived.pdf");
    const auto [pages, inked] = printedJob(pdf);
    EXPECT_GE(pages, 1);
    EXPECT_TRUE(inked);
    const QString printed = PdfTools::text(pdf);
    EXPECT_TRUE(printed.contains(QStringLiteral("Archivedprintcopy"))) << pages << printed.toStdString();
    rejectPrintDialog(*m_window);

    viewer->printImage();
    settle();
    EXPECT_EQ(viewer->printingController(), controller) << "the same controller";
    rejectPrintDialog(*m_window);
}

TEST_F(ScorecardArchiveScreensTest, ShareMenusOfferWhatThePlatformHas)
{
    const QString no = QStringLiteral("130-ButtonNO"), mail = QStringLiteral("1360-EmailShare"),
                  fb = QStringLiteral("1361-FacebookShare"), tw = QStringLiteral("3003-TwitterShare"),
                  print = QStringLiteral("3007-TextPrint");
    const struct
    {
        ScorecardShare::SocialServices services;
        QStringList social;
    } cases[] = {
        { { false, false }, {} }, { { true, true }, { fb, tw } }, { { false, true }, { tw } },
        { { true, false }, { fb, tw } }, // Twitter shown when only Facebook is there
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ScorecardShare::sheetEntries(c.services),
            QStringList({ no, mail }) + c.social
                + QStringList({ print, QStringLiteral("3624-TextSignatureEdit") }));
        EXPECT_EQ(ScorecardShare::viewerEntries(c.services),
            QStringList({ no, mail }) + c.social + QStringList({ print, QStringLiteral("3972-SaveImage") }));
    }
    EXPECT_EQ(ScorecardShare::sheetEntries(ScorecardShare::platformSocialServices()).size(), 4);
}

TEST_F(ScorecardArchiveScreensTest, SheetScreenMailsTheChosenAttachmentOnly)
{
    playNineHoleRound();
    ASSERT_TRUE(SCDocGenerator::writeDocuments(Sandbox::caches(), QStringLiteral("0")));
    openTab();
    auto *sheet = new SCScorecardVC;
    ASSERT_TRUE(m_start->presentViewController(sheet, false));
    settle();
    EXPECT_EQ(sheet->contentSize(), QSize(895, 605));
    sheet->zoomView()->setZoom(9);
    EXPECT_DOUBLE_EQ(sheet->zoomView()->zoom(), 5.0);
    sheet->zoomView()->setZoom(0.2);
    EXPECT_DOUBLE_EQ(sheet->zoomView()->zoom(), 1.0);

    // The menu with its four entries here; e-mail, then CSV.
    sheet->sendAsEmail();
    settle();
    ASSERT_TRUE(sheet->shareMenu());
    EXPECT_EQ(sheet->shareMenu()->buttonCount(), 4);
    tapAction(sheet->shareMenu(), QStringLiteral("1360-EmailShare"));
    settle();
    QFile::remove(Sandbox::caches() + QStringLiteral("/0.png"));
    tapAction(sheet->mailFormatMenu(), QStringLiteral("3161-SendCSV"));
    settle();
    EXPECT_TRUE(QFile::exists(Sandbox::caches() + QStringLiteral("/0.png"))) << "the picture is drawn first";
    QPointer<MailComposeDialog> dialog = sheet->mailDialog();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(dialog->message().attachments().size(), 1);
    EXPECT_EQ(dialog->message().attachments().first().mimeType, QStringLiteral("text/csv"));
    EXPECT_FALSE(dialog->message().bodyIsHtml());
    dialog->cancel();
    settle();

    // Without mail: the alert, nothing composed.
    AppConfig::shared().setOverride(MailSettings::kEnabled, QStringLiteral("no"));
    sheet->sendWithEmail(ScoreCardAttachmentType::Picture);
    settle();
    expectMessage(sheet, QStringLiteral("3684-TextMailSetupError"));
    AppConfig::shared().clearOverrides();

    // The social entries of a platform that offers them lead to the
    // service's "not available" answer here.
    sheet->alertClicked(QStringLiteral("3003-TwitterShare"));
    settle();
    expectMessage(sheet, QStringLiteral("3005-TwitterSharingCancelled"));
}

// The sheet's Print prints the round's print document from the caches (an
// HTML job), with the one print controller the sheet keeps; what comes out
// on paper carries what that document says.
TEST_F(ScorecardArchiveScreensTest, SheetScreenPrintsTheRoundsPrintDocument)
{
    playNineHoleRound();
    ASSERT_TRUE(SCDocGenerator::writeDocuments(Sandbox::caches(), QStringLiteral("0")));
    // A word only this copy of the print document has.
    const QString printPath = Sandbox::caches() + QStringLiteral("/0_Print.html");
    QString html = QString::fromUtf8(fileBytes(printPath));
    ASSERT_TRUE(html.contains(QStringLiteral("</body>")));
    html.replace(QStringLiteral("</body>"), QStringLiteral("<p>Sheetprintcopy</p></body>"));
    QFile file(printPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(html.toUtf8());
    file.close();

    for (const QString language : { "en", "de" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        openTab();
        auto *sheet = new SCScorecardVC;
        ASSERT_TRUE(m_start->presentViewController(sheet, false));
        settle();
        EXPECT_EQ(sheet->printingController(), nullptr) << "made on the first print";
        sheet->sendAsEmail();
        settle();
        tapAction(sheet->shareMenu(), QStringLiteral("3007-TextPrint"));
        settle();
        AppPrintingController *controller = sheet->printingController();
        ASSERT_TRUE(controller);
        EXPECT_EQ(PrintController::shared().printInfo().outputType, PrintController::OutputType::General);
        EXPECT_FALSE(ScreenShot::save(m_window, "SCScorecard_Print_" + language).isEmpty());
        const QString pdf = root() + QStringLiteral("/sheet-") + language + QStringLiteral(".pdf");
        const auto [pages, inked] = printedJob(pdf);
        EXPECT_GE(pages, 1);
        EXPECT_TRUE(inked);
        const QString printed = PdfTools::text(pdf);
        EXPECT_TRUE(printed.contains(QStringLiteral("Sheetprintcopy"))) << pages << printed.toStdString();
        rejectPrintDialog(*m_window);

        sheet->printImage();
        settle();
        EXPECT_EQ(sheet->printingController(), controller) << "the same controller";
        rejectPrintDialog(*m_window);
        closeTab();
    }
}

// One click never loses a round: its Delete button shows only after the
// row's swipe (or edit mode's control, its context menu, the Delete key),
// and the names a row can't show whole end in "…", also while editing.
TEST_F(ScorecardArchiveScreensTest, DeletingARoundTakesTheRevealedDeleteButton)
{
    playEighteenHoleRound();
    const QString first = archiveRound();
    const QString second = archiveRound();
    SCRoundArchiveVC *list = openList();
    // As narrow as the window goes: the club's name no longer fits a row.
    m_window->resize(240, 844);
    settle();
    TableView *table = list->tableView();
    ASSERT_EQ(table->rowCount(), 2);
    const auto shownDelete = [table](int row) {
        QWidget *button = table->cellForRow(row)->findChild<QWidget *>(QStringLiteral("deleteButton"));
        return button && button->isVisible() ? button : nullptr;
    };
    for (const bool editing : { false, true }) {
        table->setEditing(editing);
        settle();
        EXPECT_FALSE(shownDelete(0) || shownDelete(1)) << editing;
        if (!editing)
            continue;
        auto *cell = qobject_cast<SCRoundArchiveCell *>(table->cellForRow(0));
        ASSERT_TRUE(cell);
        const QString title = cell->record()->stringProperty(SCRecordKeys::kTitle);
        ASSERT_GT(title.size(), 8);
        EXPECT_TRUE(cell->titleLabel()->shownText().endsWith(QChar(0x2026))) << editing;
        EXPECT_TRUE(cell->titleLabel()->shownText().startsWith(title.left(3))) << editing;
    }
    table->setEditing(false);
    // The swipe: a drag to the left over the second row.
    TableViewCell *row = table->cellForRow(1);
    const auto send = [row](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(row->mapToGlobal(at)), Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(row, &event);
    };
    send(QEvent::MouseButtonPress, { 300, 30 });
    for (int x = 270; x >= 150; x -= 40)
        send(QEvent::MouseMove, { x, 32 });
    send(QEvent::MouseButtonRelease, { 150, 32 });
    settle();
    EXPECT_EQ(m_navigation->presentedViewController(), nullptr) << "a swipe opens nothing";
    QWidget *button = shownDelete(1);
    ASSERT_TRUE(button);
    EXPECT_EQ(SCArchiveFiles::endings().size(), filesOf(first).size());
    static_cast<QAbstractButton *>(button)->click();
    settle();
    ASSERT_EQ(archive().numberOfRecords(), 1);
    EXPECT_TRUE(filesOf(first).isEmpty());
    EXPECT_EQ(filesOf(second), SCArchiveFiles::endings());
}

// The keyboard on the card and in the archive: Escape closes the share
// menu ("No" is its cancel) and nothing else; the first Tab frames the
// menu's first entry and Return presses the framed one; Escape closes the
// archive viewer, whose web view has the keys, and the card.
TEST_F(ScorecardArchiveScreensTest, ShareMenusAndTheViewerAnswerTheKeys)
{
    playNineHoleRound();
    ASSERT_FALSE(archiveRound().isEmpty());
    ASSERT_TRUE(SCDocGenerator::writeDocuments(Sandbox::caches(), QStringLiteral("0")));
    for (const QString language : { "en", "de" }) {
        SCOPED_TRACE(language.toStdString());
        Localization::shared().setLanguage(language);
        SCRoundArchiveVC *list = openList();
        ASSERT_TRUE(KeyEvents::activate(m_window));
        list->didSelectRow(list->tableView(), 0);
        QPointer<DocumentViewer> viewer
            = qobject_cast<DocumentViewer *>(m_navigation->presentedViewController());
        ASSERT_TRUE(viewer);
        bool loaded = false;
        QObject::connect(viewer->webView(), &WebView::loadFinished, viewer, [&loaded] { loaded = true; });
        ASSERT_TRUE(waitUntil([&] { return loaded; }, 20000));

        // The menu over the viewer: Escape closes it and opens nothing.
        viewer->sendAsEmail();
        settle();
        QPointer<AlertController> menu = viewer->shareMenu();
        ASSERT_TRUE(menu);
        EXPECT_EQ(menu->buttonTitles().first(), Localization::text("130-ButtonNO"));
        KeyEvents::press(m_window, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !menu || !menu->isVisible(); }));
        settle();
        EXPECT_EQ(viewer->presentedViewController(), nullptr);
        EXPECT_EQ(m_navigation->presentedViewController(), viewer.data()) << "Escape went past the menu";

        // With the keys in the page, Escape leaves the viewer.
        viewer->webView()->setFocus(Qt::MouseFocusReason);
        settle();
        ASSERT_TRUE(viewer->view()->isAncestorOf(QApplication::focusWidget()));
        KeyEvents::press(m_window, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return m_navigation->presentedViewController() == nullptr; }, 20000))
            << "the viewer kept the key";
        EXPECT_FALSE(m_navigation->isNavigationBarHidden());

        // The card's menu: Tab frames "No", Down the mail entry, Return
        // opens the mail formats; Escape closes them, then the card.
        auto *sheet = new SCScorecardVC;
        QPointer<SCScorecardVC> card(sheet);
        ASSERT_TRUE(m_start->presentViewController(sheet, false));
        settle();
        sheet->sendAsEmail();
        settle();
        ASSERT_TRUE(sheet->shareMenu());
        KeyEvents::press(m_window, Qt::Key_Tab);
        KeyEvents::press(m_window, Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), sheet->shareMenu()->buttons().at(1));
        EXPECT_EQ(sheet->shareMenu()->buttonTitles().at(1), Localization::text("1360-EmailShare"));
        ScreenShot::save(m_window, "SCScorecard_ShareMenu_keyboard_" + language);
        KeyEvents::press(m_window, Qt::Key_Return);
        EXPECT_TRUE(
            waitUntil([&] { return sheet->mailFormatMenu() && sheet->mailFormatMenu()->isVisible(); }));
        QPointer<AlertController> formats = sheet->mailFormatMenu();
        KeyEvents::press(m_window, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !formats || !formats->isVisible(); }));
        settle();
        EXPECT_EQ(sheet->mailDialog(), nullptr);
        EXPECT_EQ(sheet->presentedViewController(), nullptr);
        KeyEvents::press(m_window, Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !card || !card->isVisible(); }));
        settle();
        EXPECT_EQ(m_start->presentedViewController(), nullptr);
        closeTab();
    }
}

TEST_F(ScorecardArchiveScreensTest, ScreenshotsInEnglishAndGerman)
{
    playEighteenHoleRound();
    ASSERT_FALSE(archiveRound().isEmpty());
    for (const QString language : { "en", "de" }) {
        Localization::shared().setLanguage(language);
        SCRoundArchiveVC *list = openList();
        EXPECT_FALSE(ScreenShot::save(m_window, "SCRoundArchive_" + language).isEmpty());
        list->tableView()->setEditing(true);
        settle();
        EXPECT_FALSE(ScreenShot::save(m_window, "SCRoundArchive_Edit_" + language).isEmpty());
        list->tableView()->revealDelete(0);
        settle();
        EXPECT_FALSE(ScreenShot::save(m_window, "SCRoundArchive_DeleteRevealed_" + language).isEmpty());
        list->tableView()->setEditing(false);
        list->didSelectRow(list->tableView(), 0);
        auto *viewer = qobject_cast<DocumentViewer *>(m_navigation->presentedViewController());
        ASSERT_TRUE(viewer);
        // Watched before the event loop runs, which may deliver the load.
        bool loaded = false;
        QObject::connect(viewer->webView(), &WebView::loadFinished, viewer, [&loaded] { loaded = true; });
        EXPECT_TRUE(waitUntil([&] { return loaded; }, 20000));
        // The engine paints a moment after the load; the overlay goes a
        // second after it.
        waitUntil([] { return false; }, 1500);
        if (auto clock = std::dynamic_pointer_cast<ManualClock>(Clock::current()))
            clock->advance(1.0);
        MainQueue::drain();
        EXPECT_TRUE(waitUntil([&] { return viewer->progressOverlay() == nullptr; }));
        EXPECT_FALSE(ScreenShot::save(m_window, "DocumentView_" + language).isEmpty());
        m_navigation->dismissViewController(false);
        settle();
        auto *sheet = new SCScorecardVC;
        ASSERT_TRUE(m_start->presentViewController(sheet, false));
        settle();
        EXPECT_FALSE(ScreenShot::save(m_window, "SCScorecard_" + language).isEmpty());
        sheet->sendAsEmail();
        settle();
        EXPECT_FALSE(ScreenShot::save(m_window, "SCScorecard_ShareMenu_" + language).isEmpty());
        closeTab();
    }
}
