#include "AlertController.h"
#include "AnchorLayout.h"
#include "Button.h"
#include "ImageView.h"
#include "Localization.h"
#include "NotificationCenter.h"
#include "Sandbox.h"
#include "TestSandbox.h"
#include "UIHelper.h"
#include "Window.h"
#include "ZRAlert.h"
#include "ZRLogging.h"
#include "ZRNavigationTitleView.h"
#include "ZRNextPreviousControl.h"
#include "ZRProgressSheet.h"
#include "ZRViewController.h"

#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVariantAnimation>

namespace {

using KitViewsTest = TestSandbox;

TEST_F(KitViewsTest, TitleViewAndPreviousNextControlHaveTheirFixedSizes)
{
    ZRNavigationTitleView title;
    title.setGeometry(10, 10, 500, 90);
    // Made with any frame, it is 200 x 40 with its label 5 from the top.
    ZRNavigationTitleView made;
    EXPECT_EQ(made.size(), QSize(200, 40));
    EXPECT_EQ(made.titleLabel()->geometry(), QRect(0, 5, 200, 30));

    ZRNextPreviousControl control;
    EXPECT_EQ(control.size(), QSize(80, 40));
}

// Says what the control may do and counts what it was told.
class Pager : public ZRNextPreviousControlDelegate
{
public:
    int page = 0;
    int last = 2;
    void nextPreviousControlGoToPrevious() override { --page; }
    void nextPreviousControlGoToNext() override { ++page; }
    bool nextPreviousControlCanGoToPrevious() override { return page > 0; }
    bool nextPreviousControlCanGoToNext() override { return page < last; }
};

TEST_F(KitViewsTest, PreviousNextButtonsFollowTheDelegateAfterEveryTapAndTitle)
{
    Pager pager;
    ZRNextPreviousControl control;
    control.setDelegate(&pager);
    control.setTitle("1");
    EXPECT_FALSE(control.leftButton()->isEnabled());
    EXPECT_TRUE(control.rightButton()->isEnabled());
    control.right();
    control.right();
    EXPECT_EQ(pager.page, 2);
    EXPECT_TRUE(control.leftButton()->isEnabled());
    EXPECT_FALSE(control.rightButton()->isEnabled());
}

TEST_F(KitViewsTest, ProgressSheetKeepsBelowAHundredAndGoesAtAHundred)
{
    // No current sheet: the class-wide call does nothing.
    ZRProgressSheet::setProgress(50);
    QWidget cover;
    cover.resize(320, 480);
    QPointer<ZRProgressSheet> sheet = new ZRProgressSheet(&cover);
    sheet->show();
    EXPECT_EQ(ZRProgressSheet::current(), sheet);
    ZRProgressSheet::setProgress(99);
    EXPECT_EQ(sheet->progressBar()->value(), 99);
    sheet->setProgress(QVariant(100));
    EXPECT_EQ(ZRProgressSheet::current(), nullptr);
    EXPECT_EQ(sheet->parentWidget(), nullptr);
}

// Answers only alertClicked, as some delegates do.
class ClickOnly : public ZRAlertDelegate
{
public:
    QList<int> clicked;
    bool alertClicked(int index) override
    {
        clicked.append(index);
        return true;
    }
};

class ConfirmCancel : public ZRAlertDelegate
{
public:
    QList<int> confirmed;
    QList<int> cancelled;
    bool alertConfirmed(int tag) override
    {
        confirmed.append(tag);
        return true;
    }
    bool alertCancelled(int tag) override
    {
        cancelled.append(tag);
        return true;
    }
};

TEST_F(KitViewsTest, YesNoSheetsReportThroughTheLastDelegate)
{
    Window window;
    window.makeKey();
    window.setRootViewController(new ViewController);
    ClickOnly clickOnly;
    AlertController *sheet = ZRAlert::alertWithTitle("title", 7, &clickOnly);
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->buttonTitles(),
        (QStringList { Localization::text("129-ButtonYES"), Localization::text("130-ButtonNO") }));
    sheet->tapButton(0);
    EXPECT_EQ(clickOnly.clicked, QList<int> { 0 });

    ConfirmCancel both;
    AlertController *second = ZRAlert::alertWithTitle("title", QStringList { "One", "Two" }, 9, &both);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->buttonTitles(), (QStringList { "One", "Two", Localization::text("130-ButtonNO") }));
    second->tapButton(2);
    EXPECT_EQ(both.cancelled, QList<int> { 9 });
    EXPECT_TRUE(clickOnly.clicked.size() == 1);
}

TEST_F(KitViewsTest, AlertHelpersShowNothingWithoutAKeyWindowAndPresentOnTheTopScreen)
{
    bool ran = false;
    UIHelper::showAlertWithActionHandlerWithTitle("t", "m", "Go", [&] { ran = true; });
    EXPECT_FALSE(ran);

    Window window;
    window.makeKey();
    auto *root = new ViewController;
    window.setRootViewController(root);
    auto *modal = new ViewController;
    ASSERT_TRUE(root->presentViewController(modal, false));
    // An alert raised while a modal screen is up is not lost.
    UIHelper::showAlertWithTwoActionHandlerWithTitle("t", "m", "Act", "Back", [&] { ran = true; }, {});
    auto *alert = qobject_cast<AlertController *>(modal->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->buttonTitles(), (QStringList { "Act", "Back" }));
    alert->tapButton(0);
    EXPECT_TRUE(ran);
}

TEST_F(KitViewsTest, ClearingAViewsConstraintsKeepsThoseItsChildrenHold)
{
    QWidget outer;
    outer.resize(300, 300);
    auto *view = new QWidget(&outer);
    auto *child = new QWidget(view);
    UIHelper::fullViewConstraintToView(view, &outer);
    UIHelper::widthConstraintToView(child, 40);
    Constraint *height = UIHelper::heightConstraintToView(child, 20);
    UIHelper::centerConstraintToView(child, view);
    ASSERT_NE(height, nullptr);
    EXPECT_EQ(UIHelper::constraintsHeldBy(&outer).size(), 4);
    EXPECT_EQ(UIHelper::constraintsHeldBy(view).size(), 2);
    EXPECT_EQ(UIHelper::constraintsHeldBy(child).size(), 2);

    UIHelper::clearConstraintWithView(view);
    EXPECT_TRUE(UIHelper::constraintsHeldBy(view).isEmpty());
    EXPECT_EQ(UIHelper::constraintsHeldBy(child).size(), 2);
    EXPECT_EQ(UIHelper::constraintsHeldBy(&outer).size(), 4);
    height->setConstant(30);
    view->layout()->setGeometry(view->rect());
    EXPECT_EQ(child->height(), 30);
}

QString writePicture(const QString &name, const QColor &color)
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(color);
    const QString path = QDir(Sandbox::pictures()).filePath(name);
    image.save(path, "PNG");
    return path;
}

TEST_F(KitViewsTest, CachedPicturesReloadOnlyOnTheLastNamesNotification)
{
    ImageView view;
    view.setCachedImageWithName("a.png");
    EXPECT_TRUE(view.image().isNull());
    view.setCachedImageWithName("b.png");
    writePicture("a.png", Qt::red);
    NotificationCenter::defaultCenter().post("a.png");
    EXPECT_TRUE(view.image().isNull());
    writePicture("b.png", Qt::blue);
    NotificationCenter::defaultCenter().post("b.png");
    ASSERT_FALSE(view.image().isNull());
    EXPECT_EQ(view.image().toImage().pixelColor(0, 0), QColor(Qt::blue));
    // A file that still cannot be decoded keeps the picture.
    QFile broken(QDir(Sandbox::pictures()).filePath("b.png"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("not a picture");
    broken.close();
    NotificationCenter::defaultCenter().post("b.png");
    EXPECT_FALSE(view.image().isNull());
}

TEST_F(KitViewsTest, SpinningPausesAndResumesWithoutAJump)
{
    ImageView view;
    view.rotate360WithDuration(1.0, 0);
    auto *spin = view.findChild<QVariantAnimation *>();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->loopCount(), -1);
    spin->setCurrentTime(250);
    const double angle = view.rotationAngle();
    EXPECT_NEAR(angle, M_PI / 2, 0.05);
    view.pauseAnimations();
    EXPECT_FALSE(view.isAnimating());
    view.resumeAnimations();
    EXPECT_TRUE(view.isAnimating());
    EXPECT_NEAR(view.rotationAngle(), angle, 1e-9);
    view.stopAllAnimations();
    EXPECT_FALSE(view.isAnimating());
}

TEST_F(KitViewsTest, NoLogButtonWhileTheLogIsOff)
{
    ASSERT_FALSE(ZRLogging::isLoggingEnabled());
    ZRViewController screen;
    screen.view();
    EXPECT_EQ(screen.logButton(), nullptr);
}

} // namespace

#include "ZRButtonFactory.h"

namespace {

TEST_F(KitViewsTest, FactoryButtonsHaveTheirFramesTitlesAndPictures)
{
    std::unique_ptr<Button> black(ZRButtonFactory::blackButton(QRect(5, 6, 70, 30)));
    EXPECT_EQ(black->geometry(), QRect(5, 6, 70, 30));
    EXPECT_TRUE(black->title().isEmpty());
    for (Button *made :
        { ZRButtonFactory::redButton(), ZRButtonFactory::grayButton(), ZRButtonFactory::greenButton("Go") }) {
        std::unique_ptr<Button> button(made);
        EXPECT_EQ(button->geometry(), QRect(0, 0, 106, 40));
        EXPECT_EQ(button->titleColor(), QColor(Qt::white));
    }
    std::unique_ptr<Button> green(ZRButtonFactory::greenButton("Go"));
    EXPECT_EQ(green->title(), "Go");
    std::unique_ptr<Button> blue(ZRButtonFactory::blueButton());
    EXPECT_EQ(blue->title(), "Red");
    int taps = 0;
    std::unique_ptr<Button> dark(ZRButtonFactory::buttonWithTitle(
        "T", [&] { ++taps; }, QRect(0, 0, 80, 40), "ZRButtonGreen.png", "ZRButtonGreenPressed.png",
        "ZRButtonBlue.png", true));
    EXPECT_EQ(dark->titleColor(), QColor(Qt::black));
    dark->click();
    EXPECT_EQ(taps, 1);
    // The pictures exist: the stretched background is drawn.
    QImage drawn(80, 40, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    dark->render(&drawn);
    EXPECT_NE(drawn.pixelColor(3, 20).alpha(), 0);
}

} // namespace

#include "../../platform/ui/WebPageTestSupport.h"
#include "WebView.h"
#include "ZRDocumentViewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

// Counts the finished loads.
class CountingViewer : public ZRDocumentViewer
{
public:
    int finished = 0;
    bool lastOk = false;

protected:
    void navigationFinished(bool ok) override
    {
        ++finished;
        lastOk = ok;
    }
};

TEST_F(KitViewsTest, DocumentViewerShowsOneLocalFileWithoutTheLogButton)
{
    const QString path = QDir(documents()).filePath("page.html");
    QFile page(path);
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<html><body><p>Scorecard of the day</p></body></html>");
    page.close();

    CountingViewer viewer;
    viewer.view()->resize(390, 600);
    viewer.view()->show();
    viewer.showDocument(path, "ignored");
    EXPECT_EQ(viewer.filename(), path);
    EXPECT_EQ(viewer.logButton(), nullptr);
    QElapsedTimer timer;
    timer.start();
    while (viewer.finished == 0 && timer.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(viewer.finished, 1);
    EXPECT_TRUE(viewer.lastOk);
    EXPECT_EQ(viewer.webView()->url(), QUrl::fromLocalFile(path));
    // The page can't read another file beside it.
    const QString other = QDir(documents()).filePath("other.txt");
    QFile secret(other);
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    const QString read = "(function() { try { var x = new XMLHttpRequest(); x.open('GET', "
        + webtest::jsString(QUrl::fromLocalFile(other).toString())
        + ", false); x.send(); return x.responseText; } catch (e) { return 'refused'; } })()";
    EXPECT_EQ(webtest::evaluate(viewer.webView(), read).toString(), "refused");
}

} // namespace
