/*
 * Checks that the anchor layout places widgets from edge, centre and size constraints, and that it
 * places them again when one constraint's constant changes or the container is resized. The full
 * widget is pinned to all four container edges. The icon has a fixed size and an offset. The title
 * is stretched between the icon and the right edge.
 */
#include "AnchorLayout.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

TEST(AnchorLayoutTest, EdgesCentresAndSizesAreSolvedAndFollowConstantChanges)
{
    QWidget container;
    container.resize(300, 200);
    auto *full = new QWidget(&container);
    auto *icon = new QWidget(&container);
    auto *title = new QWidget(&container);
    AnchorLayout *layout = AnchorLayout::of(&container);
    ASSERT_NE(layout, nullptr);
    // full covers the container
    layout->add(Anchor::leading(full), Anchor::leading(&container), 0, &container);
    layout->add(Anchor::trailing(full), Anchor::trailing(&container), 0, &container);
    layout->add(Anchor::top(full), Anchor::top(&container), 0, &container);
    layout->add(Anchor::bottom(full), Anchor::bottom(&container), 0, &container);
    // icon 22 x 22 at +16, centred vertically
    Constraint *iconLeading = layout->add(Anchor::leading(icon), Anchor::leading(&container), 16, &container);
    layout->add(Anchor::centerY(icon), Anchor::centerY(&container), 0, &container);
    layout->add(Anchor::width(icon), 22, icon);
    layout->add(Anchor::height(icon), 22, icon);
    // title between the icon (+16) and the right edge (-16)
    layout->add(Anchor::leading(title), Anchor::trailing(icon), 16, &container);
    layout->add(Anchor::trailing(title), Anchor::trailing(&container), -16, &container);
    layout->add(Anchor::centerY(title), Anchor::centerY(&container), 0, &container);
    layout->add(Anchor::height(title), 30, title);
    layout->setGeometry(container.rect());

    EXPECT_EQ(full->geometry(), QRect(0, 0, 300, 200));
    // The icon is vertically centred, so its top is (200 - 22) / 2 = 89.
    EXPECT_EQ(icon->geometry(), QRect(16, 89, 22, 22));
    // The title's left is 16 + 22 + 16 = 54, its width is 300 - 16 - 54 = 230, and its top is (200
    // - 30) / 2 = 85.
    EXPECT_EQ(title->geometry(), QRect(54, 85, 230, 30));

    // No setGeometry call follows, so changing the constant alone re-solves the layout. The
    // title's left moves to 40 + 22 + 16 = 78, and its width to 284 - 78 = 206.
    iconLeading->setConstant(40);
    EXPECT_EQ(icon->geometry().left(), 40);
    EXPECT_EQ(title->geometry(), QRect(78, 85, 206, 30));
    container.resize(400, 100);
    layout->setGeometry(container.rect());
    EXPECT_EQ(full->geometry(), QRect(0, 0, 400, 100));
    // After the resize the title's width is 400 - 16 - 78 = 306, and its top is (100 - 30) / 2 =
    // 35.
    EXPECT_EQ(title->geometry(), QRect(78, 35, 306, 30));
}

} // namespace
