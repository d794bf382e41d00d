#include "AlertController.h"
#include "AnchorLayout.h"
#include "Animations.h"
#include "Button.h"
#include "Clock.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NavigationBar.h"
#include "NotificationCenter.h"
#include "Sandbox.h"
#include "TestSandbox.h"
#include "UIHelper.h"
#include "ViewControllerAlerts.h"
#include "Window.h"
#include "ZRAlert.h"
#include "ZRLogging.h"
#include "ZRNavigationController.h"
#include "ZRNavigationTitleView.h"
#include "ZRNextPreviousControl.h"
#include "ZRProgressSheet.h"
#include "ZRStatusSheet.h"
#include "ZRViewController.h"

#include <QAbstractButton>
#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QToolButton>
#include <QVariantAnimation>

#include <thread>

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
    // The previous button as tapped: back one, and both buttons asked again.
    control.leftButton()->click();
    EXPECT_EQ(pager.page, 1);
    EXPECT_TRUE(control.leftButton()->isEnabled());
    EXPECT_TRUE(control.rightButton()->isEnabled());
    control.leftButton()->click();
    EXPECT_EQ(pager.page, 0);
    EXPECT_FALSE(control.leftButton()->isEnabled());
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

bool nearColour(const QColor &drawn, const QColor &expected);

// Made without a view to cover, the sheet is 320 x 480 and half white; once
// gone it is no longer the current sheet.
TEST_F(KitViewsTest, ProgressSheetAloneIsHalfWhiteAndLeavesNoCurrentSheetBehind)
{
    {
        ZRProgressSheet alone;
        EXPECT_EQ(alone.geometry(), QRect(0, 0, 320, 480));
        alone.show();
        EXPECT_EQ(ZRProgressSheet::current(), &alone);
        QImage below(320, 480, QImage::Format_RGB32);
        below.fill(QColor(0, 0, 255));
        alone.render(&below, QPoint(), QRegion(), QWidget::DrawChildren);
        for (const QPoint &at : { QPoint(0, 0), QPoint(319, 479) })
            EXPECT_TRUE(nearColour(below.pixelColor(at), QColor(128, 128, 255)))
                << below.pixelColor(at).name().toStdString();
    }
    EXPECT_EQ(ZRProgressSheet::current(), nullptr);
    ZRProgressSheet::setProgress(100);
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

// The yes/no sheet asked for from a view: the same sheet, over the window
// that holds the view, reporting to the delegate with its id.
TEST_F(KitViewsTest, YesNoSheetAskedForFromAViewReportsItsId)
{
    Window window;
    window.makeKey();
    auto *root = new ViewController;
    window.setRootViewController(root);
    ConfirmCancel delegate;
    AlertController *sheet = ZRAlert::alertWithTitle("title", 11, &delegate, root->view());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->buttonTitles(),
        (QStringList { Localization::text("129-ButtonYES"), Localization::text("130-ButtonNO") }));
    sheet->tapButton(0);
    EXPECT_EQ(delegate.confirmed, QList<int> { 11 });
    EXPECT_TRUE(delegate.cancelled.isEmpty());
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

// Each helper that ties one edge or centre of a view to an anchor, with a
// constant, puts the view where the constant says: a view of 40 x 20 in a
// parent of 300 x 200, measured after layout. The other axis is tied to
// the parent's top or leading edge. Those that return their constraint
// move the view when its constant changes.
TEST_F(KitViewsTest, AnchorHelpersPlaceTheViewByTheirConstant)
{
    using Tie = std::function<Constraint *(QWidget * view, QWidget * parent)>;
    const Tie atTop = [](QWidget *view, QWidget *parent) {
        UIHelper::topConstraintToView(view, Anchor::top(parent), 0);
        return nullptr;
    };
    const Tie atLeading = [](QWidget *view, QWidget *parent) {
        return UIHelper::leadingConstraintToView(view, Anchor::leading(parent), 0);
    };
    const struct
    {
        const char *helper;
        Tie tie;
        Tie other;
        QPoint at;
        QPoint atMinus3; // with the returned constraint's constant lowered by 3
    } cases[] {
        { "centerX +25",
            [](QWidget *view, QWidget *parent) {
                return UIHelper::centerXConstraintToView(view, parent, 25);
            },
            atTop, { 155, 0 }, { 152, 0 } },
        { "centerY +15",
            [](QWidget *view, QWidget *parent) {
                return UIHelper::centerYConstraintToView(view, parent, 15);
            },
            atLeading, { 0, 105 }, { 0, 102 } },
        { "top +12",
            [](QWidget *view, QWidget *parent) {
                UIHelper::topConstraintToView(view, Anchor::top(parent), 12);
                return static_cast<Constraint *>(nullptr);
            },
            atLeading, { 0, 12 }, {} },
        { "bottom -10",
            [](QWidget *view, QWidget *parent) {
                UIHelper::bottomConstraintToView(view, Anchor::bottom(parent), -10);
                return static_cast<Constraint *>(nullptr);
            },
            atLeading, { 0, 170 }, {} },
        { "leading +7",
            [](QWidget *view, QWidget *parent) {
                return UIHelper::leadingConstraintToView(view, Anchor::leading(parent), 7);
            },
            atTop, { 7, 0 }, { 4, 0 } },
        { "trailing -9",
            [](QWidget *view, QWidget *parent) {
                return UIHelper::trailingConstraintToView(view, Anchor::trailing(parent), -9);
            },
            atTop, { 251, 0 }, { 248, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.helper);
        QWidget parent;
        parent.resize(300, 200);
        auto *view = new QWidget(&parent);
        UIHelper::sizeConstraintToView(view, QSizeF(40, 20));
        Constraint *returned = c.tie(view, &parent);
        c.other(view, &parent);
        parent.layout()->setGeometry(parent.rect());
        EXPECT_EQ(view->geometry(), QRect(c.at, QSize(40, 20)));
        if (c.atMinus3.isNull()) {
            EXPECT_EQ(returned, nullptr);
            continue;
        }
        ASSERT_NE(returned, nullptr);
        returned->setConstant(returned->constant() - 3);
        parent.layout()->setGeometry(parent.rect());
        EXPECT_EQ(view->pos(), c.atMinus3);
    }
}

// Whether two colours differ by no more than rounding in each channel.
bool nearColour(const QColor &drawn, const QColor &expected)
{
    return std::abs(drawn.red() - expected.red()) <= 2 && std::abs(drawn.green() - expected.green()) <= 2
        && std::abs(drawn.blue() - expected.blue()) <= 2;
}

// The status sheet made alone is 320 x 480 and lays white at half strength
// over what lies below it; made over a view it covers that view whole and
// darkens it by half. Measured in the drawn pixels.
TEST_F(KitViewsTest, StatusSheetIsHalfWhiteAloneAndHalfBlackOverAView)
{
    ZRStatusSheet alone;
    EXPECT_EQ(alone.geometry(), QRect(0, 0, 320, 480));
    QImage below(320, 480, QImage::Format_RGB32);
    below.fill(QColor(0, 0, 255));
    alone.render(&below, QPoint(), QRegion(), QWidget::DrawChildren);
    for (const QPoint &at : { QPoint(0, 0), QPoint(160, 240), QPoint(319, 479) })
        EXPECT_TRUE(nearColour(below.pixelColor(at), QColor(128, 128, 255)))
            << below.pixelColor(at).name().toStdString();

    QWidget cover;
    cover.resize(200, 150);
    cover.setAutoFillBackground(true);
    QPalette red = cover.palette();
    red.setColor(QPalette::Window, QColor(255, 0, 0));
    cover.setPalette(red);
    auto *sheet = new ZRStatusSheet(&cover);
    EXPECT_EQ(sheet->geometry(), QRect(0, 0, 200, 150));
    const QImage drawn = cover.grab().toImage();
    for (const QPoint &at : { QPoint(0, 0), QPoint(100, 75), QPoint(199, 149) })
        EXPECT_TRUE(nearColour(drawn.pixelColor(at), QColor(127, 0, 0)))
            << drawn.pixelColor(at).name().toStdString();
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

// The owner's value stays with the view: kept alive by it, replaced by the
// next one, let go with the view.
TEST_F(KitViewsTest, ImageViewsKeepTheirAssociatedObject)
{
    auto view = std::make_unique<ImageView>();
    EXPECT_FALSE(view->associatedObject().has_value());
    auto first = std::make_shared<QString>(QStringLiteral("first"));
    const std::weak_ptr<QString> firstKept = first;
    view->setAssociatedObject(first);
    first.reset();
    ASSERT_FALSE(firstKept.expired());
    const auto *held = std::any_cast<std::shared_ptr<QString>>(&view->associatedObject());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(**held, QStringLiteral("first"));

    auto second = std::make_shared<QString>(QStringLiteral("second"));
    const std::weak_ptr<QString> secondKept = second;
    view->setAssociatedObject(std::move(second));
    EXPECT_TRUE(firstKept.expired());
    view->setAssociatedObject(42);
    EXPECT_TRUE(secondKept.expired());
    EXPECT_EQ(std::any_cast<int>(view->associatedObject()), 42);

    auto third = std::make_shared<QString>(QStringLiteral("third"));
    const std::weak_ptr<QString> thirdKept = third;
    view->setAssociatedObject(std::move(third));
    view.reset();
    EXPECT_TRUE(thirdKept.expired());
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
    // Titled, it is the same blue button with the given title.
    std::unique_ptr<Button> blueGo(ZRButtonFactory::blueButton("Go"));
    EXPECT_EQ(blueGo->title(), "Go");
    EXPECT_EQ(blueGo->geometry(), QRect(0, 0, 106, 40));
    EXPECT_EQ(blueGo->titleColor(), QColor(Qt::white));
    QImage blueDrawn(106, 40, QImage::Format_ARGB32);
    QImage blueGoDrawn(106, 40, QImage::Format_ARGB32);
    blueDrawn.fill(Qt::transparent);
    blueGoDrawn.fill(Qt::transparent);
    blue->render(&blueDrawn);
    blueGo->render(&blueGoDrawn);
    EXPECT_NE(blueGoDrawn.pixelColor(3, 20).alpha(), 0);
    EXPECT_EQ(blueGoDrawn.pixelColor(3, 20), blueDrawn.pixelColor(3, 20));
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

// Each state of a kit button shows its own picture: the middle of the
// drawn button (clear of the title) has the colour of the middle of that
// state's picture. Back buttons have no frame and no title of their own.
TEST_F(KitViewsTest, KitButtonsShowEachStatesPicture)
{
    const auto pictureColour = [](const QString &name) {
        const QImage picture = Image::named(name).toImage();
        return picture.isNull() ? QColor() : picture.pixelColor(picture.width() / 2, picture.height() / 2);
    };
    // At x 10: past the 7-pixel cap, left of a centred title.
    const auto shownColour = [](Button *button, int x) {
        QImage drawn(button->size(), QImage::Format_ARGB32);
        drawn.fill(Qt::transparent);
        button->render(&drawn);
        return drawn.pixelColor(x, drawn.height() / 2);
    };
    const auto near = [](const QColor &a, const QColor &b) {
        return a.isValid() && b.isValid() && std::abs(a.red() - b.red()) <= 4
            && std::abs(a.green() - b.green()) <= 4 && std::abs(a.blue() - b.blue()) <= 4 && a.alpha() == 255;
    };
    const QRect coloured(0, 0, 106, 40);
    const struct
    {
        const char *name;
        std::function<Button *()> make;
        QRect frame;
        QString title;
        QString normal, pressed, selected;
    } cases[] = {
        { "darkRedButton", [] { return ZRButtonFactory::darkRedButton(); }, coloured, "Gray",
            "ZRButtonRedDark.png", "ZRButtonRed1.png", "ZRButtonGray.png" },
        { "orangeButton", [] { return ZRButtonFactory::orangeButton(); }, coloured, "Gray",
            "ZRButtonOrange.png", "ZRButtonOrangePressed.png", "ZRButtonGray.png" },
        { "customButton",
            [] { return ZRButtonFactory::customButton("ZRButtonGreen.png", QRect(4, 5, 60, 40)); },
            QRect(4, 5, 60, 40), "", "ZRButtonGreen.png", "ZRButtonGreen.png", "ZRButtonGreen.png" },
    };
    for (const auto &c : cases) {
        std::unique_ptr<Button> button(c.make());
        EXPECT_EQ(button->geometry(), c.frame) << c.name;
        EXPECT_EQ(button->title(), c.title) << c.name;
        EXPECT_EQ(button->titleColor(), QColor(Qt::white)) << c.name;
        EXPECT_TRUE(near(shownColour(button.get(), 10), pictureColour(c.normal))) << c.name << " normal";
        button->setDown(true);
        EXPECT_TRUE(near(shownColour(button.get(), 10), pictureColour(c.pressed))) << c.name << " pressed";
        button->setDown(false);
        button->setSelected(true);
        EXPECT_TRUE(near(shownColour(button.get(), 10), pictureColour(c.selected))) << c.name << " selected";
    }
    // The pictures differ, so a wrong one would show.
    EXPECT_FALSE(near(pictureColour("ZRButtonRedDark.png"), pictureColour("ZRButtonRed1.png")));
    EXPECT_FALSE(near(pictureColour("ZRButtonOrange.png"), pictureColour("ZRButtonOrangePressed.png")));

    const struct
    {
        const char *name;
        std::function<Button *()> make;
        QString picture;
    } backs[] = {
        { "customBackButton", [] { return ZRButtonFactory::customBackButton("ZRButtonBlue.png"); },
            "ZRButtonBlue.png" },
        { "blackBackButton", [] { return ZRButtonFactory::blackBackButton(); }, "ZRBackButtonBlack.png" },
    };
    for (const auto &c : backs) {
        std::unique_ptr<Button> button(c.make());
        EXPECT_EQ(button->size(), QSize(0, 0)) << c.name;
        EXPECT_TRUE(button->title().isEmpty()) << c.name;
        button->resize(Image::named(c.picture).size());
        EXPECT_TRUE(near(shownColour(button.get(), button->width() / 2), pictureColour(c.picture))) << c.name;
    }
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

namespace {

// Transitions finish within the call that starts them, for one test.
class AnimationsOff
{
public:
    AnimationsOff() { Animations::setEnabled(false); }
    ~AnimationsOff() { Animations::setEnabled(m_before); }

private:
    bool m_before = Animations::enabled();
};

// A screen shown as the root of the key window.
struct KeyScreen
{
    KeyScreen()
    {
        window.makeKey();
        window.setRootViewController(screen);
    }
    AlertController *alert() const
    {
        return qobject_cast<AlertController *>(screen->presentedViewController());
    }

    Window window;
    ViewController *screen = new ViewController;
};

// A screen's own alerts: no title, the message, the cancel button first.
// A tap closes the alert and runs that button's action only.
TEST_F(KitViewsTest, ScreenAlertsRunOnlyTheTappedButtonsAction)
{
    AnimationsOff off;
    KeyScreen shown;
    QStringList ran;
    const auto note = [&ran](const QString &what) { return [&ran, what] { ran << what; }; };
    const QString question = QStringLiteral("Delete the round?");
    const struct
    {
        const char *name;
        std::function<void()> show;
        QString message;
        QStringList titles;
        int tap;
        QStringList ran;
    } cases[] = {
        { "cancel tapped",
            [&] {
                ViewControllerAlerts::showTwoButtonAlertWithMessage(
                    shown.screen, question, "Delete", "Keep", note("delete"), note("keep"));
            },
            question, { "Keep", "Delete" }, 0, { "keep" } },
        { "action tapped",
            [&] {
                ViewControllerAlerts::showTwoButtonAlertWithMessage(
                    shown.screen, question, "Delete", "Keep", note("delete"), note("keep"));
            },
            question, { "Keep", "Delete" }, 1, { "delete" } },
        { "no cancel action",
            [&] {
                ViewControllerAlerts::showTwoButtonAlertWithMessage(
                    shown.screen, question, "Delete", "Keep", note("delete"));
            },
            question, { "Keep", "Delete" }, 0, {} },
        { "no cancel action, action tapped",
            [&] {
                ViewControllerAlerts::showTwoButtonAlertWithMessage(
                    shown.screen, question, "Delete", "Keep", note("delete"));
            },
            question, { "Keep", "Delete" }, 1, { "delete" } },
        { "an error", [&] { ViewControllerAlerts::showAlertWithError(shown.screen, "The disk is full."); },
            "The disk is full.", { Localization::text("OK") }, 0, {} },
    };
    for (const auto &c : cases) {
        ran.clear();
        c.show();
        AlertController *alert = shown.alert();
        ASSERT_TRUE(alert) << c.name;
        EXPECT_EQ(alert->preferredStyle(), AlertController::Style::Alert) << c.name;
        EXPECT_TRUE(alert->alertTitle().isEmpty()) << c.name;
        EXPECT_EQ(alert->message(), c.message) << c.name;
        EXPECT_EQ(alert->buttonTitles(), c.titles) << c.name;
        EXPECT_EQ(alert->cancelButtonIndex(), c.titles.size() == 2 ? 0 : -1) << c.name;
        alert->tapButton(c.tap);
        EXPECT_EQ(ran, c.ran) << c.name;
        EXPECT_EQ(shown.alert(), nullptr) << c.name;
    }
}

// The document viewer's "Close" closes it, back to the screen it covered.
TEST_F(KitViewsTest, DocumentViewerClosesByItsCloseButton)
{
    AnimationsOff off;
    KeyScreen shown;
    shown.window.show();
    QPointer<ZRDocumentViewer> viewer = new ZRDocumentViewer;
    ASSERT_TRUE(shown.screen->presentViewController(viewer, false));
    QToolButton *close = nullptr;
    for (QToolButton *button : viewer->view()->findChildren<QToolButton *>()) {
        if (button->text() == Localization::text(QStringLiteral("Close")))
            close = button;
    }
    ASSERT_NE(close, nullptr);
    close->click();
    EXPECT_EQ(shown.screen->presentedViewController(), nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(viewer.isNull());
}

// The kit's navigation controller navigates as the platform's does (its
// root shows; a pushed screen goes with the bar's back button) and keeps a
// name for analytics that another thread may read while it is written.
TEST_F(KitViewsTest, KitNavigationControllerNavigatesAndKeepsItsAnalyticName)
{
    AnimationsOff off;
    auto *root = new ViewController;
    ZRNavigationController navigation(root);
    navigation.view()->resize(390, 600);
    navigation.view()->show();
    EXPECT_EQ(navigation.topViewController(), root);
    EXPECT_EQ(root->navigationController(), &navigation);
    navigation.pushViewController(new ViewController, false);
    auto *back = qobject_cast<QAbstractButton *>(navigation.navigationBar()->backButton());
    ASSERT_NE(back, nullptr);
    back->click();
    EXPECT_EQ(navigation.topViewController(), root);

    EXPECT_TRUE(navigation.analyticName().isEmpty());
    const QStringList names { QStringLiteral("Rules - Sections"), QStringLiteral("Scorecard") };
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i)
            navigation.setAnalyticName(names.at(i % 2));
    });
    for (int i = 0; i < 2000; ++i) {
        const QString name = navigation.analyticName();
        if (!name.isEmpty() && !names.contains(name))
            ADD_FAILURE() << "read " << name.toStdString();
    }
    writer.join();
    EXPECT_EQ(navigation.analyticName(), names.at(1));
}

// A picture of one point in a colour: as many pixels as the screen has per
// point, with an alpha channel whether the colour is opaque or not.
TEST_F(KitViewsTest, AColourPictureIsOnePointAtTheScreensScale)
{
    const int scale = std::max(1, qRound(QGuiApplication::primaryScreen()->devicePixelRatio()));
    for (const QColor &colour : { QColor(255, 0, 0, 128), QColor(0, 128, 0) }) {
        const QPixmap picture = Image::withColor(colour);
        EXPECT_EQ(picture.deviceIndependentSize(), QSizeF(1, 1));
        EXPECT_EQ(picture.size(), QSize(scale, scale));
        EXPECT_TRUE(picture.hasAlphaChannel()) << qPrintable(colour.name(QColor::HexArgb));
        EXPECT_EQ(picture.toImage().pixelColor(scale - 1, scale - 1), colour);
    }
}

// The alert that closes itself: the title and message of its keys, no
// button; it goes when its time on the app's clock is up, not before. It
// takes the shared delegate, so a yes/no sheet still open reports to
// nobody; the dismissal can also come at once.
TEST_F(KitViewsTest, AnAutomaticAlertClosesItselfWhenItsTimeIsUp)
{
    AnimationsOff off;
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    KeyScreen shown;
    ConfirmCancel sheetDelegate;
    ASSERT_TRUE(ZRAlert::alertWithTitle("3644-TextAttention", 4, &sheetDelegate));

    QPointer<AlertController> alert
        = ZRAlert::autoAlertWithTitle("3642-TextThankYou", "3676-TextSCSubmittedPrint", 2.5f);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), Localization::text("3642-TextThankYou"));
    EXPECT_EQ(alert->message(), Localization::text("3676-TextSCSubmittedPrint"));
    EXPECT_EQ(alert->buttonCount(), 0);
    EXPECT_TRUE(alert->presentingViewController());
    ZRAlert::actionSheetClickedButtonAtIndex(4, 0);
    EXPECT_TRUE(sheetDelegate.confirmed.isEmpty());

    clock->advance(2.4);
    MainQueue::drain();
    ASSERT_TRUE(alert);
    EXPECT_TRUE(alert->presentingViewController()) << "closed before its time";
    clock->advance(0.1);
    MainQueue::drain();
    EXPECT_TRUE(!alert || !alert->presentingViewController());

    QPointer<AlertController> second = ZRAlert::autoAlertWithTitle("3642-TextThankYou", "x", 60);
    ASSERT_TRUE(second);
    ZRAlert::performDismiss();
    EXPECT_TRUE(!second || !second->presentingViewController());
}

// Titles and messages as given (not looked up as keys), one "275-OK"
// button that only closes; nothing at all without a key window.
TEST_F(KitViewsTest, OkAlertShowsItsTextsAsGiven)
{
    AnimationsOff off;
    UIHelper::showOkAlertWithTitle("3642-TextThankYou", "275-OK");
    KeyScreen shown;
    UIHelper::showOkAlertWithTitle("3642-TextThankYou", "275-OK");
    AlertController *alert = shown.alert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->alertTitle(), "3642-TextThankYou");
    EXPECT_EQ(alert->message(), "275-OK");
    EXPECT_EQ(alert->buttonTitles(), QStringList { Localization::text("275-OK") });
    EXPECT_EQ(alert->cancelButtonIndex(), -1);
    alert->tapButton(0);
    EXPECT_EQ(shown.alert(), nullptr);
}

// The size a label's text is drawn in once shrunk to the label's box: a
// text that fits, also on several lines of a box tall enough, keeps the
// size (its whole part); one that does not shrinks to the largest whole
// size at which it fits, but not below the label's scale factor, and not
// at all with a factor of 0.
TEST_F(KitViewsTest, AdjustedFontIsTheLargestWholeSizeThatFitsTheLabelsBox)
{
    const QString text = QStringLiteral("Stableford points");
    const auto oneLine = [](int size) { return QFontMetricsF(Fonts::system(size)).height(); };
    const auto width
        = [&text](int size) { return QFontMetricsF(Fonts::system(size)).horizontalAdvance(text); };
    // Two words on two lines at 20 pixels fit a box three lines high that
    // is as wide as the wider word.
    const QFontMetricsF at20(Fonts::system(20));
    const int wordsWidth
        = int(std::ceil(std::max(at20.horizontalAdvance("Stableford"), at20.horizontalAdvance("points"))));
    ASSERT_GT(width(20), wordsWidth + 10) << "the words do not fit on one line at 20";
    const int threeLines = int(std::ceil(3 * at20.lineSpacing()));
    // One line high at 20 (no room for two lines of a size above 11): the
    // text must fit on one line; the largest size at which it does, by hand.
    const int narrow = int(std::floor(width(14))) + 1;
    ASSERT_GT(width(15), narrow);
    const int oneLineBox = int(std::ceil(oneLine(20)));
    ASSERT_GT(2 * oneLine(12), oneLineBox);

    const struct
    {
        const char *name;
        QString text;
        QSize box;
        double factor;
        int expected;
    } cases[] = {
        { "fits", QStringLiteral("Par"), QSize(300, oneLineBox), 0.5, 20 },
        { "fits on lines of a tall box", text, QSize(wordsWidth + 2, threeLines), 0.5, 20 },
        { "one line shrinks", text, QSize(narrow, oneLineBox), 0.5, 14 },
        { "no factor, no shrinking", text, QSize(narrow, oneLineBox), 0, 20 },
        { "not below the factor", text, QSize(20, 10), 0.5, 10 },
        { "no text", QString(), QSize(20, 10), 0.5, 20 },
    };
    for (const auto &c : cases) {
        Label label;
        label.setFont(Fonts::system(20));
        label.setNumberOfLines(0);
        label.setText(c.text);
        label.resize(c.box);
        label.setMinimumScaleFactor(c.factor);
        const QFont adjusted = UIHelper::adjustedFontWithLbl(&label);
        EXPECT_EQ(adjusted.pixelSize(), c.expected) << c.name;
        EXPECT_EQ(adjusted.family(), label.font().family()) << c.name;
    }
    // A size in points keeps its unit and loses its fraction.
    Label points;
    QFont font = points.font();
    font.setPointSizeF(17.5);
    points.setFont(font);
    points.setText(QStringLiteral("Par"));
    points.resize(300, 100);
    points.setMinimumScaleFactor(0.5);
    EXPECT_EQ(UIHelper::adjustedFontWithLbl(&points).pointSizeF(), 17.0);
}

} // namespace
