/*
 * Table-driven tests of the score card and statistics card states. Each case fills a fresh card
 * and applies left and right presses in order. After every press it checks the value reported for
 * storing, or nullopt when nothing is stored, and the slider position then shown. Another test
 * checks the text tables of the gross, count and yes/no slider kinds. The last test shows that the
 * statistics card's yes/no toggle survives refills and is cleared by a press on a count statistic.
 */
#include "SCCardSlider.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using Reported = std::optional<qint64>;

struct Press
{
    char button; // 'L' or 'R'
    // nullopt: the press changes nothing that needs storing, as at a slider's end.
    Reported reported;
    int position; // shown afterwards
};

struct ScoreCase
{
    const char *name;
    // -1 means an empty hole and 0 a struck-out one, as the cases show.
    double gross; // stored before the presses
    double par;
    std::vector<Press> presses;
};

} // namespace

// The score card's buttons: what each press reports and shows.
TEST(SCCardSliderTest, ScoreCardButtons)
{
    const std::vector<ScoreCase> cases = {
        { "first + on an empty hole enters par", -1, 4, { { 'R', 4, 4 }, { 'R', 5, 5 } } },
        { "first - on an empty hole strikes it", -1, 4, { { 'L', 0, 0 }, { 'L', 0, 0 } } },
        // The mark of an empty hole goes only with the first "+".
        { "striking a fresh hole, then + enters par", -1, 5, { { 'L', 0, 0 }, { 'R', 5, 5 } } },
        { "a struck hole filled again: + is one stroke", 0, 5, { { 'R', 1, 1 } } },
        { "from 1, - strikes the hole", 1, 4, { { 'L', 0, 0 } } },
        { "from 20, + enters 21 (blank), then stops", 20, 4, { { 'R', 21, 21 }, { 'R', std::nullopt, 21 } } },
        { "a stored gross steps from there", 6, 4, { { 'L', 5, 5 }, { 'R', 6, 6 }, { 'R', 7, 7 } } },
    };
    for (const ScoreCase &c : cases) {
        SCScoreCardState card;
        card.setPar(c.par);
        // Presses build on each other, so each expected value depends on the state left by the
        // previous press in the same case.
        card.fill(c.gross);
        for (size_t i = 0; i < c.presses.size(); ++i) {
            const Press &p = c.presses[i];
            const Reported got = p.button == 'L' ? card.pressLeft() : card.pressRight();
            EXPECT_EQ(got, p.reported) << c.name << ", press " << i;
            EXPECT_EQ(card.slider().position(), p.position) << c.name << ", press " << i;
        }
    }
}

TEST(SCCardSliderTest, SliderTextsAndStruckOutHole)
{
    const SCCardSlider gross(SCCardSlider::Gross);
    // There are 22 entries: "--" at 0, "1" to "20" at 1 to 20, and a blank at 21, the position
    // where + stops past 20.
    ASSERT_EQ(gross.texts().size(), 22);
    EXPECT_EQ(gross.texts().first(), "--");
    EXPECT_EQ(gross.texts().at(1), "1");
    EXPECT_EQ(gross.texts().at(20), "20");
    EXPECT_EQ(gross.texts().last(), " ");
    EXPECT_EQ(gross.text(4, false, "Yes", "No"), "4");
    // While the hole is struck out, every position reads "X".
    EXPECT_EQ(gross.text(0, true, "Yes", "No"), "X");
    EXPECT_EQ(gross.text(7, true, "Yes", "No"), "X");

    const SCCardSlider count(SCCardSlider::Count);
    // The count slider shows the stored value plus one, so "0" sits at position 1; putts stored as
    // 2 show at 3 and a penalty of 20 at 21.
    ASSERT_EQ(count.texts().size(), 23);
    EXPECT_EQ(count.count(), 22);
    EXPECT_EQ(count.text(1, false, "Yes", "No"), "0");
    const SCCardSlider yesNo(SCCardSlider::YesNo);
    EXPECT_EQ(yesNo.count(), 3);
    EXPECT_EQ(yesNo.text(0, false, "Yes", "No"), "--");
    EXPECT_EQ(yesNo.text(1, false, "Yes", "No"), "Yes");
    EXPECT_EQ(yesNo.text(2, false, "Yes", "No"), "No");
}

namespace {

struct StatCase
{
    const char *name;
    // From the case names: 0 is fairway, 1 green, 2 penalty and 3 putts.
    int statistic;
    qint64 stored;
    int shownFirst;
    std::vector<Press> presses;
};

} // namespace

// The statistics card: the count sliders and the yes/no toggle, which lives
// in the card and not in the stored value.
TEST(SCCardSliderTest, StatisticsCardButtons)
{
    // In the fairway case, left means yes: it reports 1 and shows 1, and a second yes reports
    // nothing. The first right clears to -1 at position 0, and the next right reports no (0),
    // shown at 2.
    const std::vector<StatCase> cases = {
        { "fairway: yes, nothing, clear, no", 0, -1, 0,
            { { 'L', 1, 1 }, { 'L', std::nullopt, 1 }, { 'R', -1, 0 }, { 'R', 0, 2 } } },
        { "green stored no: a first no clears it", 1, 0, 2, { { 'R', -1, 0 }, { 'R', 0, 2 } } },
        { "green stored yes, then yes again records it again", 1, 1, 1, { { 'L', 1, 1 } } },
        { "putts: first + enters two putts", 3, -1, 0, { { 'R', 3, 3 }, { 'R', 4, 4 }, { 'L', 3, 3 } } },
        { "penalty: first + enters 0", 2, -1, 0, { { 'R', 1, 1 }, { 'L', 0, 0 }, { 'L', std::nullopt, 0 } } },
        { "putts stored 2 shows 2 and steps on", 3, 2, 3, { { 'R', 4, 4 } } },
        { "penalty stops at 20", 2, 20, 21, { { 'R', std::nullopt, 21 }, { 'L', 20, 20 } } },
    };
    for (const StatCase &c : cases) {
        SCStatCardState card;
        card.fill(c.stored, c.statistic);
        EXPECT_EQ(card.slider().position(), c.shownFirst) << c.name;
        for (size_t i = 0; i < c.presses.size(); ++i) {
            const Press &p = c.presses[i];
            const Reported got = p.button == 'L' ? card.pressLeft() : card.pressRight();
            EXPECT_EQ(got, p.reported) << c.name << ", press " << i;
            EXPECT_EQ(card.slider().position(), p.position) << c.name << ", press " << i;
        }
    }
}

TEST(SCCardSliderTest, TheToggleSurvivesRefillsAndACountPressClearsIt)
{
    SCStatCardState card;
    card.fill(-1, 0);
    EXPECT_EQ(card.pressLeft(), Reported(1)); // toggle on
    // Refilled for the green (the page reloads the card): the toggle stays,
    // so the first "yes" only turns it off.
    card.fill(-1, 1);
    EXPECT_TRUE(card.boolSliderValue());
    EXPECT_EQ(card.pressLeft(), std::nullopt);
    card.fill(-1, 3);
    // A press on the putts count reports its value and clears the toggle.
    EXPECT_EQ(card.pressRight(), Reported(3));
    EXPECT_FALSE(card.boolSliderValue());
    EXPECT_EQ(card.nextStatistic(), 0);
}
