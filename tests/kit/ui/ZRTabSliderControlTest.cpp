#include "ZRTabSliderControl.h"
#include "Animations.h"
#include "Sandbox.h"
#include "TestSandbox.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

namespace {

struct RecordingDelegate : ZRTabSliderControlProtocol
{
    void buttonMoved(ZRTabSliderButton *button) override { moved << button->tag(); }
    QList<int> moved;
};

class ZRTabSliderControlTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Put back as found: the next test in this process expects it so.
        m_animationsBefore = Animations::enabled();
        Animations::setEnabled(false);
    }
    void TearDown() override
    {
        Animations::setEnabled(m_animationsBefore);
        TestSandbox::TearDown();
    }

    // Three buttons, shown, telling the delegate; on a slider 300 wide the
    // pages are 200 wide.
    static void showThreeButtons(ZRTabSliderControl &slider, RecordingDelegate &delegate)
    {
        slider.setDelegate(&delegate);
        for (int i = 0; i < 3; ++i)
            slider.addButton(QStringLiteral("Item %1").arg(i), QPixmap(), i);
        slider.show();
    }

    bool m_animationsBefore = true;
};

// A slider that keeps the buttons pressed on it.
class PressRecorder : public ZRTabSliderControl
{
public:
    using ZRTabSliderControl::ZRTabSliderControl;
    void buttonPressed(ZRTabSliderButton *button) override { pressed << button; }
    QList<ZRTabSliderButton *> pressed;
};

// A pressed button tells the slider that holds it which button it is; a
// button that no slider holds tells nobody.
TEST_F(ZRTabSliderControlTest, APressedButtonTellsItsSliderWhichItIs)
{
    PressRecorder slider(QRect(0, 0, 300, 50));
    for (int i = 0; i < 3; ++i)
        slider.addButton(QStringLiteral("Item %1").arg(i), QPixmap(), i);
    slider.buttons().at(1)->pressButton();
    slider.buttons().at(2)->pressButton();
    EXPECT_EQ(
        slider.pressed, (QList<ZRTabSliderButton *> { slider.buttons().at(1), slider.buttons().at(2) }));
    ZRTabSliderButton loose(QRect(0, 0, 200, 50));
    loose.pressButton();
    EXPECT_EQ(slider.pressed.size(), 2);
}

TEST_F(ZRTabSliderControlTest, ArrowsFollowThePositionAndTheDelegateHearsEachMove)
{
    // 300 wide, 50 high: arrows of 50 (the previous one 10 narrower), pages
    // of 200.
    ZRTabSliderControl slider(QRect(0, 0, 300, 50));
    RecordingDelegate delegate;
    slider.setDelegate(&delegate);
    slider.show();
    EXPECT_EQ(slider.navigationButtonWidth(), 50);
    EXPECT_EQ(slider.previousArrow()->width(), 40);
    EXPECT_EQ(slider.nextArrow()->geometry(), QRect(250, 0, 50, 50));
    for (int i = 0; i < 3; ++i)
        slider.addButton(QStringLiteral("Item %1").arg(i), QPixmap(), i);
    EXPECT_EQ(slider.buttons()[2]->geometry(), QRect(400, 0, 200, 50));
    EXPECT_TRUE(slider.previousArrow()->isHidden());
    EXPECT_FALSE(slider.nextArrow()->isHidden());
    EXPECT_TRUE(delegate.moved.isEmpty());

    slider.slideForward();
    slider.slideForward();
    EXPECT_EQ(delegate.moved, (QList<int> { 2, 3 }));
    EXPECT_EQ(slider.scrollView()->horizontalScrollBar()->value(), 400);
    EXPECT_TRUE(slider.nextArrow()->isHidden());
    slider.slideForward(); // already at the end
    EXPECT_EQ(delegate.moved.size(), 2);

    slider.slideBack();
    slider.slideBack();
    EXPECT_TRUE(slider.previousArrow()->isHidden());
    EXPECT_EQ(delegate.moved, (QList<int> { 2, 3, 2, 1 }));

    EXPECT_EQ(slider.getButtonForPoint(QPoint(199, 10)), slider.buttons()[1]);
    EXPECT_EQ(slider.getButtonForPoint(QPoint(700, 10)), nullptr);
}

TEST_F(ZRTabSliderControlTest, OneButtonKeepsItsNextArrowUntilTheFirstRefresh)
{
    ZRTabSliderControl slider(QRect(0, 0, 300, 50));
    RecordingDelegate delegate;
    slider.setDelegate(&delegate);
    slider.addButton(QStringLiteral("Only"), QPixmap(), 0);
    EXPECT_FALSE(slider.nextArrow()->isHidden());
    slider.nextArrow()->click();
    EXPECT_TRUE(delegate.moved.isEmpty());
    slider.refreshViewForContentOffSet(QPoint());
    EXPECT_TRUE(slider.nextArrow()->isHidden());
}

TEST_F(ZRTabSliderControlTest, APictureByNameIsTheCachedPictureOnlyWhenNamesAreAvailable)
{
    QImage picture(8, 8, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Sandbox::pictures() + QStringLiteral("/axis.png")));
    bool available = false;
    ZRTabSliderControl slider(QRect(0, 0, 300, 50));
    slider.setNamedPicturesAvailable([&] { return available; });
    slider.addButton(QStringLiteral("Off"), QStringLiteral("axis.png"), 0);
    available = true;
    slider.addButton(QStringLiteral("On"), QStringLiteral("axis.png"), 1);
    EXPECT_TRUE(slider.buttons()[0]->image().isNull());
    EXPECT_EQ(slider.buttons()[1]->image().size(), QSize(8, 8));
}

// The left button held down, sent to the strip as a finger or mouse moves.
void drag(QWidget *strip, int fromX, int toX)
{
    const auto send = [strip](QEvent::Type type, int x) {
        const QPointF at(x, strip->height() / 2);
        QMouseEvent event(type, at, strip->mapToGlobal(at),
            type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(strip, &event);
    };
    send(QEvent::MouseButtonPress, fromX);
    for (int x = fromX; x != toX; x += fromX < toX ? 10 : -10)
        send(QEvent::MouseMove, x);
    send(QEvent::MouseMove, toX);
    send(QEvent::MouseButtonRelease, toX);
}

// showButton scrolls the strip to the button over 1.5 s; the position, the
// arrows and the delegate stay as they were. An index without a button
// scrolls nowhere.
TEST_F(ZRTabSliderControlTest, ShowButtonOnlyScrollsTheStrip)
{
    ZRTabSliderControl slider(QRect(0, 0, 300, 50));
    RecordingDelegate delegate;
    showThreeButtons(slider, delegate);
    QScrollBar *strip = slider.scrollView()->horizontalScrollBar();

    Animations::setEnabled(true);
    slider.showButton(2);
    auto *scroll = slider.findChild<QPropertyAnimation *>();
    ASSERT_TRUE(scroll);
    EXPECT_EQ(scroll->duration(), 1500);
    EXPECT_EQ(scroll->state(), QAbstractAnimation::Running);
    // Its end, without waiting for it.
    scroll->setCurrentTime(scroll->duration());
    EXPECT_EQ(strip->value(), 400);
    EXPECT_EQ(slider.currentButtonIndex(), 1);
    EXPECT_TRUE(delegate.moved.isEmpty());
    EXPECT_TRUE(slider.previousArrow()->isHidden());
    EXPECT_FALSE(slider.nextArrow()->isHidden());

    Animations::setEnabled(false);
    slider.showButton(3);
    slider.showButton(-5);
    EXPECT_EQ(strip->value(), 400);
    slider.showButton(1);
    EXPECT_EQ(strip->value(), 200);
    EXPECT_TRUE(delegate.moved.isEmpty());
}

// A swipe ends on a page: the button there becomes the position and the
// delegate hears of it. A swipe that ends where no button lies (a slider
// without buttons) leaves no position and tells nothing.
TEST_F(ZRTabSliderControlTest, ASwipeSettlesOnTheButtonWhereItEnds)
{
    ZRTabSliderControl slider(QRect(0, 0, 300, 50));
    RecordingDelegate delegate;
    showThreeButtons(slider, delegate);
    QWidget *strip = slider.scrollView()->viewport();
    drag(strip, 150, 60);
    EXPECT_EQ(delegate.moved, QList<int> { 2 });
    EXPECT_EQ(slider.currentButtonIndex(), 2);
    EXPECT_EQ(slider.scrollView()->horizontalScrollBar()->value(), 200);
    EXPECT_FALSE(slider.previousArrow()->isHidden());
    // Too short to turn the page: the slider settles on the same button.
    drag(strip, 60, 90);
    EXPECT_EQ(delegate.moved, (QList<int> { 2, 2 }));
    drag(strip, 60, 190);
    EXPECT_EQ(delegate.moved, (QList<int> { 2, 2, 1 }));
    EXPECT_TRUE(slider.previousArrow()->isHidden());

    ZRTabSliderControl empty(QRect(0, 0, 300, 50));
    RecordingDelegate nobody;
    empty.setDelegate(&nobody);
    empty.show();
    drag(empty.scrollView()->viewport(), 150, 20);
    EXPECT_TRUE(nobody.moved.isEmpty());
    EXPECT_EQ(empty.currentButtonIndex(), 0);
}

// Clearing takes every button off the strip, also while the slider stands
// on a later one: nothing of them is left to find or to reach with the
// arrows, and buttons added afterwards fill the strip from its first page
// with tags from 1, as on a new slider.
TEST_F(ZRTabSliderControlTest, ClearingRemovesEveryButtonAndTheNextOnesStartAtTheFirstPage)
{
    ZRTabSliderControl slider(QRect(0, 0, 300, 50));
    RecordingDelegate delegate;
    showThreeButtons(slider, delegate);
    slider.slideForward();
    slider.slideForward();
    ASSERT_EQ(slider.currentButtonIndex(), 3);
    QList<QPointer<ZRTabSliderButton>> removed;
    for (ZRTabSliderButton *button : slider.buttons())
        removed << button;

    slider.clearButtons();
    for (const QPointer<ZRTabSliderButton> &button : removed)
        EXPECT_TRUE(button.isNull());
    EXPECT_TRUE(slider.buttons().empty());
    EXPECT_TRUE(slider.scrollView()->widget()->findChildren<ZRTabSliderButton *>().isEmpty());
    EXPECT_EQ(slider.scrollView()->widget()->width(), 0);
    EXPECT_EQ(slider.currentButtonIndex(), 1);
    EXPECT_EQ(slider.getButtonForPoint(QPoint(0, 10)), nullptr);
    EXPECT_TRUE(slider.previousArrow()->isHidden());
    delegate.moved.clear();
    slider.previousArrow()->click();
    EXPECT_TRUE(delegate.moved.isEmpty());

    slider.addButton(QStringLiteral("Again 0"), QPixmap(), 10);
    slider.addButton(QStringLiteral("Again 1"), QPixmap(), 11);
    ASSERT_EQ(slider.buttons().size(), 2U);
    EXPECT_EQ(slider.buttons()[0]->geometry(), QRect(0, 0, 200, 50));
    EXPECT_EQ(slider.buttons()[1]->geometry(), QRect(200, 0, 200, 50));
    EXPECT_EQ(slider.buttons()[0]->tag(), 1);
    EXPECT_EQ(slider.buttons()[1]->tag(), 2);
    EXPECT_EQ(slider.scrollView()->widget()->width(), 400);
    EXPECT_EQ(slider.scrollView()->horizontalScrollBar()->value(), 0);
    slider.nextArrow()->click();
    EXPECT_EQ(delegate.moved, QList<int> { 2 });
    EXPECT_EQ(std::any_cast<int>(slider.buttons()[1]->key()), 11);
    EXPECT_EQ(slider.getButtonForPoint(slider.contentOffset()), slider.buttons()[1]);
    EXPECT_TRUE(slider.nextArrow()->isHidden());
}

} // namespace
