#include "Animations.h"
#include "Sandbox.h"
#include "TestSandbox.h"
#include "ZRTabSliderControl.h"

#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>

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

    bool m_animationsBefore = true;
};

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

} // namespace
