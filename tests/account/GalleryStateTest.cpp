/*
 * Unit tests for GalleryState, which is built from a photo index and a count. A table checks the
 * previous and next button flags and the counter text. A second test pages through three photos,
 * and then one photo, to check that both ends hold.
 */
#include "GalleryState.h"

#include <gtest/gtest.h>

namespace {

TEST(GalleryStateTest, ButtonsAndCounterFollowThePosition)
{
    const struct
    {
        int index;
        int count;
        bool previous;
        bool next;
        // Expected counter text is the one-based position over the count. An index of 5 with a
        // count of 3 expects "3/3", like the last photo.
        const char *counter;
    } cases[] = {
        { 0, 1, false, false, "1/1" },
        { 0, 3, false, true, "1/3" },
        { 1, 3, true, true, "2/3" },
        { 2, 3, true, false, "3/3" },
        { 5, 3, true, false, "3/3" }, // past the end: the last photo
    };
    for (const auto &c : cases) {
        const GalleryState state(c.index, c.count);
        EXPECT_EQ(state.previousEnabled(), c.previous) << c.index << "/" << c.count;
        EXPECT_EQ(state.nextEnabled(), c.next) << c.index << "/" << c.count;
        EXPECT_EQ(state.counterText().toStdString(), c.counter);
    }
}

TEST(GalleryStateTest, PagingStopsAtBothEnds)
{
    GalleryState state(0, 3);
    EXPECT_FALSE(state.previous());
    EXPECT_EQ(state.index(), 0);
    EXPECT_TRUE(state.next());
    EXPECT_TRUE(state.next());
    // At the last photo, next() returns false and leaves the index at 2, just as previous() did at
    // 0.
    EXPECT_FALSE(state.next());
    EXPECT_EQ(state.index(), 2);
    EXPECT_TRUE(state.previous());
    EXPECT_EQ(state.index(), 1);

    // With one photo, both directions fail and the index stays 0.
    GalleryState single(0, 1);
    EXPECT_FALSE(single.next());
    EXPECT_FALSE(single.previous());
    EXPECT_EQ(single.index(), 0);
}

} // namespace
