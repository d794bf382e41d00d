#include "NavigationBar.h"
#include "Animations.h"
#include "BarButtonItem.h"
#include "NavigationController.h"
#include "NavigationItem.h"
#include "ScreenShot.h"
#include "Transition.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QThread>

namespace {

ViewController *screen(const QString &title)
{
    auto *result = new ViewController;
    result->setTitle(title);
    return result;
}

// The label that shows the bar's own title.
QLabel *titleLabel(NavigationBar *bar)
{
    for (QLabel *candidate : bar->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
        if (candidate->isVisible())
            return candidate;
    }
    return nullptr;
}

} // namespace

// Screens pushed onto a stack that is already on a visible window: each one
// must come with a back button the user can see and press.
TEST(NavigationBarTest, EveryPushedScreenOnAShownStackHasAPressableBackButton)
{
    Window window;
    window.show();
    auto *navigation = new NavigationController(screen(QStringLiteral("Rules")));
    window.setRootViewController(navigation);
    QApplication::processEvents();

    const QStringList titles { QStringLiteral("Stroke play"), QStringLiteral("Teeing area") };
    for (const QString &title : titles) {
        navigation->pushViewController(screen(title), true);
        QApplication::processEvents();
        NavigationBar *bar = navigation->navigationBar();
        auto *back = qobject_cast<QAbstractButton *>(bar->backButton());
        ASSERT_NE(back, nullptr) << title.toStdString();
        EXPECT_TRUE(back->isVisible()) << title.toStdString();
        // Wide enough for its whole text, and inside the bar.
        const int textWidth = QFontMetrics(back->font()).horizontalAdvance(back->text());
        EXPECT_GE(back->width(), textWidth) << title.toStdString();
        const QRect onBar(back->mapTo(bar, QPoint(0, 0)), back->size());
        EXPECT_TRUE(bar->rect().contains(onBar)) << title.toStdString();
    }
    EXPECT_FALSE(ScreenShot::save(&window, QStringLiteral("NavigationBar-Pushed")).isEmpty());

    // Pressing it where the user sees it goes back one screen.
    auto *back = qobject_cast<QAbstractButton *>(navigation->navigationBar()->backButton());
    const QPointF centre = QRectF(back->rect()).center();
    const QPointF global = back->mapToGlobal(centre);
    QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(back, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(back, &release);
    QApplication::processEvents();
    EXPECT_EQ(navigation->topViewController()->title().toStdString(), titles.first().toStdString());
}

// The back button and the buttons a screen puts on the bar itself have
// their room from the first frame the pushed screen shows, not only after
// later passes of the event loop.
TEST(NavigationBarTest, BarButtonsHaveTheirRoomAsSoonAsTheScreenIsPushed)
{
    Window window;
    window.show();
    auto *navigation = new NavigationController(screen(QStringLiteral("Rules")));
    window.setRootViewController(navigation);
    QApplication::processEvents();
    ViewController *top = screen(QStringLiteral("Clubs"));
    top->navigationItem()->setRightBarButtonItem(new BarButtonItem(QStringLiteral("Edit"), {}, top));
    navigation->pushViewController(top, false);

    NavigationBar *bar = navigation->navigationBar();
    auto *back = qobject_cast<QAbstractButton *>(bar->backButton());
    ASSERT_NE(back, nullptr);
    QList<QAbstractButton *> buttons { back };
    for (QAbstractButton *button : bar->findChildren<QAbstractButton *>()) {
        if (button->text() == QStringLiteral("Edit"))
            buttons.append(button);
    }
    ASSERT_EQ(buttons.size(), 2);
    for (QAbstractButton *button : buttons) {
        EXPECT_TRUE(button->isVisible()) << button->text().toStdString();
        EXPECT_GE(button->width(), QFontMetrics(button->font()).horizontalAdvance(button->text()))
            << button->text().toStdString();
        const QRect onBar(button->mapTo(bar, QPoint(0, 0)), button->size());
        EXPECT_TRUE(bar->rect().contains(onBar)) << button->text().toStdString();
    }
    EXPECT_FALSE(ScreenShot::save(&window, QStringLiteral("NavigationBar-RightButton")).isEmpty());
}

// A bar's button draws its title in the bar's tint, and a disabled one in a
// faded grey that does not pass for usable; neither draws a face of its own.
TEST(NavigationBarTest, BarButtonsDrawTheirTitleInTheTintAndGreyWhenDisabled)
{
    Window window;
    window.show();
    ViewController *top = screen(QStringLiteral("Clubs"));
    auto *edit = new BarButtonItem(QStringLiteral("Edit"), {}, top);
    auto *done = new BarButtonItem(QStringLiteral("Done"), {}, top);
    done->setEnabled(false);
    top->navigationItem()->setRightBarButtonItems({ done, edit });
    auto *navigation = new NavigationController(top);
    window.setRootViewController(navigation);
    NavigationBar *bar = navigation->navigationBar();
    const QColor tint(0, 122, 255);
    bar->setTintColor(tint);
    EXPECT_FALSE(ScreenShot::save(&window, QStringLiteral("NavigationBar-ButtonStates")).isEmpty());

    const QImage drawn = bar->grab().toImage();
    const QColor face = drawn.pixelColor(2, drawn.height() / 2);
    for (const QString &title : { QStringLiteral("Edit"), QStringLiteral("Done") }) {
        SCOPED_TRACE(title.toStdString());
        QAbstractButton *button = nullptr;
        for (QAbstractButton *candidate : bar->findChildren<QAbstractButton *>()) {
            if (candidate->text() == title)
                button = candidate;
        }
        ASSERT_NE(button, nullptr);
        EXPECT_GE(button->width(), QFontMetrics(button->font()).horizontalAdvance(title) + 12);
        int tinted = 0;
        int grey = 0;
        const QRect area(button->mapTo(bar, QPoint()), button->size());
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                // The faintest antialiased edges take little of the text's colour.
                if (std::abs(pixel.red() - face.red()) + std::abs(pixel.blue() - face.blue()) < 48)
                    continue;
                if (pixel.blue() > pixel.red() + 8)
                    ++tinted;
                else if (std::abs(pixel.red() - pixel.blue()) <= 8)
                    ++grey;
            }
        }
        const bool enabled = title == QStringLiteral("Edit");
        EXPECT_GT(enabled ? tinted : grey, 30);
        EXPECT_EQ(enabled ? grey : tinted, 0);
    }
}

// A title too long for the room between the button rows is shortened with an
// ellipsis to fit that room: it never runs under the back button or the
// buttons at the right, and the bar still reports the whole title. A short
// one stays whole and in the middle of the bar.
TEST(NavigationBarTest, LongTitleIsElidedBetweenTheButtonRowsShortOneCentred)
{
    Window window;
    window.show();
    auto *navigation = new NavigationController(screen(QStringLiteral("Location")));
    window.setRootViewController(navigation);
    QApplication::processEvents();
    const QString title = QStringLiteral("Teeing Area (sample 2023) and the relief it gives");
    ViewController *top = screen(title);
    top->navigationItem()->setRightBarButtonItem(new BarButtonItem(QStringLiteral("Edit"), {}, top));
    navigation->pushViewController(top, false);
    QApplication::processEvents();

    NavigationBar *bar = navigation->navigationBar();
    auto *back = qobject_cast<QAbstractButton *>(bar->backButton());
    ASSERT_NE(back, nullptr);
    QAbstractButton *edit = nullptr;
    for (QAbstractButton *button : bar->findChildren<QAbstractButton *>()) {
        if (button->text() == QStringLiteral("Edit"))
            edit = button;
    }
    ASSERT_NE(edit, nullptr);
    QLabel *label = titleLabel(bar);
    ASSERT_NE(label, nullptr);

    // Where the label lays its text out on the bar: centred in the label,
    // whether or not the label's edges then cut it.
    const QString shown = label->text();
    const QFontMetrics metrics(label->font());
    const int textWidth = metrics.horizontalAdvance(shown);
    const QRect labelRect = label->geometry();
    const QRect painted(labelRect.center().x() - textWidth / 2, labelRect.y(), textWidth, labelRect.height());
    const QRect backRect(back->mapTo(bar, QPoint(0, 0)), back->size());
    const QRect editRect(edit->mapTo(bar, QPoint(0, 0)), edit->size());

    EXPECT_FALSE(painted.intersects(backRect)) << "title " << painted.left() << ".." << painted.right()
                                               << ", back button up to " << backRect.right();
    EXPECT_FALSE(painted.intersects(editRect))
        << "title up to " << painted.right() << ", Edit from " << editRect.left();
    // Shortened, not cut: the whole shown text fits the label, ends in an
    // ellipsis and starts like the title.
    EXPECT_LE(textWidth, labelRect.width());
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(title.startsWith(shown.chopped(1))) << shown.toStdString();
    EXPECT_GT(shown.size(), 1);
    EXPECT_EQ(bar->titleText().toStdString(), title.toStdString());
    EXPECT_FALSE(ScreenShot::save(&window, QStringLiteral("NavigationBar-LongTitle")).isEmpty());

    top->setTitle(QStringLiteral("Rules"));
    QApplication::processEvents();
    EXPECT_EQ(label->text().toStdString(), "Rules");
    EXPECT_EQ(bar->titleText().toStdString(), "Rules");
    EXPECT_NEAR(label->geometry().center().x(), bar->rect().center().x(), 1);
}

namespace {

// A first screen without the bar (a welcome screen), which hides it as it
// appears.
class BarlessScreen : public ViewController
{
public:
    void viewWillAppear(bool) override
    {
        if (NavigationController *navigation = navigationController())
            navigation->setNavigationBarHidden(true, true);
    }
};

} // namespace

// Back from a screen with the bar to one without, animated: the screen
// below fills the whole navigation again, with no band where the bar was.
TEST(NavigationBarTest, BackToABarlessScreenFillsTheWholeHeight)
{
    Animations::setEnabled(true);
    Window window;
    auto *home = new BarlessScreen;
    auto *navigation = new NavigationController(home);
    window.setRootViewController(navigation);
    window.show();
    QApplication::processEvents();
    auto *form = screen("Anmelden");
    navigation->setNavigationBarHidden(false, false);
    navigation->pushViewController(form, true);
    Transition::finishAll();
    QApplication::processEvents();
    navigation->popViewController(true);
    // Until the movement ends, however slowly a busy machine runs it.
    QElapsedTimer moving;
    moving.start();
    while (Transition::isRunning() && moving.elapsed() < 15000) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    QApplication::processEvents();
    Animations::setEnabled(false);
    EXPECT_FALSE(navigation->navigationBar()->isVisible());
    EXPECT_EQ(home->view()->geometry(), navigation->view()->rect());
}
