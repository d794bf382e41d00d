#include "GpsScreenModel.h"

#include "AppState.h"
#include "GpsFixture.h"
#include "Localization.h"
#include "TestSandbox.h"

using namespace GpsFixture;

namespace {

class GpsScreenModelTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        watch = installWatch();
    }

    std::shared_ptr<WatchRecorder> watch;
};

QStringList texts(const GpsScreenModel::Distances &d)
{
    return { d.front, d.center, d.back };
}

} // namespace

// Fixes give the distances of the hole shown in the user's unit; the first
// fix sends the watch the whole list, later ones only the current hole
// (back, front, centre).
TEST_F(GpsScreenModelTest, DistancesAndWatchFeed)
{
    chooseCourse(1, 9);
    GpsScreenModel model;
    model.willAppear();
    model.didAppear();
    EXPECT_FALSE(model.applyGpsValues()) << "no fix yet";
    EXPECT_TRUE(watch->calls.isEmpty());

    ASSERT_TRUE(model.location(position(kFixA)));
    EXPECT_EQ(texts(model.distances()), (QStringList { "87", "100", "113" }));
    ASSERT_EQ(watch->names(), QStringList { "holeInfo" });
    const QVariantMap info = watch->calls[0].args;
    EXPECT_EQ(info["current"], "1");
    EXPECT_EQ(info["total"], "9");
    const QVariantList holes = info["holes"].toList();
    ASSERT_EQ(holes.size(), 18) << "every hole of the first tee";
    EXPECT_EQ(holes[1].toMap(), WatchLink::holeRecord("266", "241", "253", "2"));
    EXPECT_EQ(holes[2].toMap()["SCWatchApp_Hole_Center"], "---");
    EXPECT_EQ(holes[3].toMap(), WatchLink::holeRecord("---", "---", "---", "4"));
    EXPECT_EQ(holes[4].toMap(), WatchLink::holeRecord("NA", "NA", "NA", "5")) << "no GPS record";
    EXPECT_EQ(holes[12].toMap(), WatchLink::holeRecord("NA", "NA", "NA", "13")) << "after the last hole";
    EXPECT_TRUE(AppState::shared().isFirstCallMade);

    setUnit(QStringLiteral("Yard"));
    ASSERT_TRUE(model.location(position(kFixB)));
    EXPECT_EQ(texts(model.distances()), (QStringList { "298", "312", "327" }));
    ASSERT_EQ(watch->names(), (QStringList { "holeInfo", "distance" }));
    EXPECT_EQ(watch->calls[1].args,
        (QVariantMap { { "back", "327" }, { "front", "298" }, { "center", "312" }, { "hole", "1" } }));

    // Another course at the next appearance starts the list again.
    model.willAppear();
    EXPECT_TRUE(AppState::shared().isFirstCallMade) << "same course";
    CourseFixture::writeScorecard(QStringLiteral("2002"),
        { CourseFixture::tee(QStringLiteral("T"), QStringLiteral("Blue"), CourseFixture::holes(9, 1, 9)) });
    const ZRDataItem::Ptr other = CourseFixture::courseRecord(
        QStringLiteral("2002"), QStringLiteral("1042"), QStringLiteral("birch"));
    SCRoundDC::sharedInstanceOf().addCourse(other);
    model.willAppear();
    EXPECT_FALSE(AppState::shared().isFirstCallMade);
}

// Holes without GPS keep the texts shown and send nothing; a missing point
// shows "---".
TEST_F(GpsScreenModelTest, HolesWithMissingPoints)
{
    chooseCourse();
    GpsScreenModel model;
    model.didAppear();
    ASSERT_TRUE(model.location(position(kFixC)));
    EXPECT_EQ(texts(model.distances()), (QStringList { "36", "43", "52" }));
    ASSERT_TRUE(model.page(true));
    EXPECT_EQ(texts(model.distances()), (QStringList { "36", "43", "52" }))
        << "paging alone computes nothing";
    ASSERT_TRUE(model.applyGpsValues());
    EXPECT_EQ(texts(model.distances()), (QStringList { "166", "178", "191" }));
    model.page(true);
    model.page(true);
    ASSERT_TRUE(model.applyGpsValues());
    EXPECT_EQ(texts(model.distances()), (QStringList { "---", "---", "---" })) << "hole 4: points are 0";
    model.page(true);
    const int sent = int(watch->calls.size());
    EXPECT_FALSE(model.applyGpsValues()) << "hole 5 has no GPS record";
    EXPECT_EQ(texts(model.distances()), (QStringList { "---", "---", "---" }));
    EXPECT_EQ(watch->calls.size(), sent);
}

// A course without GPS data tells the watch GPS is inactive, on a fix and
// when the screen goes; a course with GPS says nothing when it goes.
TEST_F(GpsScreenModelTest, CourseWithoutGps)
{
    chooseCourse(1, 18, QStringLiteral("0"));
    AppState::shared().isFirstCallMade = true;
    GpsScreenModel model;
    model.didAppear();
    EXPECT_FALSE(model.hasGps());
    model.location(position(kFixA));
    EXPECT_EQ(watch->names(), QStringList { "inactive" });
    EXPECT_FALSE(AppState::shared().isFirstCallMade);
    model.didDisappear();
    EXPECT_EQ(watch->names(), (QStringList { "inactive", "inactive" }));

    chooseCourse();
    model.didAppear();
    model.didDisappear();
    EXPECT_EQ(watch->calls.size(), 2);
}

// Paging by the user wraps within the holes in play, tells the watch, steps
// the background and ends a running measurement; the watch's own requests
// jump straight to the hole, are not echoed, and holes outside the holes in
// play are ignored.
TEST_F(GpsScreenModelTest, PagingAndWatchRequests)
{
    chooseCourse(10, 18);
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    GpsScreenModel model;
    model.didAppear();
    ASSERT_EQ(model.numberOfHole(), 10);
    AppState::shared().isGPSMeasurementStarted = true;
    EXPECT_EQ(model.page(false), 18);
    EXPECT_EQ(round.currentHole(), 18);
    EXPECT_FALSE(AppState::shared().isGPSMeasurementStarted);
    EXPECT_EQ(model.backgroundNumber(), 3);
    EXPECT_EQ(model.page(true), 10);
    EXPECT_EQ(model.backgroundNumber(), 1);
    model.page(true);
    model.page(true);
    EXPECT_EQ(model.backgroundNumber(), 3);
    model.page(true);
    EXPECT_EQ(model.backgroundNumber(), 1);
    EXPECT_EQ(model.numberOfHole(), 13);
    EXPECT_EQ(watch->names(),
        (QStringList { "changeHole", "changeHole", "changeHole", "changeHole", "changeHole" }));
    EXPECT_EQ(watch->calls.last().args["hole"], "13");

    watch->calls.clear();
    bool forward = false;
    EXPECT_EQ(model.pageToHoleFromWatch(16, &forward), 16);
    EXPECT_TRUE(forward);
    EXPECT_EQ(round.currentHole(), 16);
    EXPECT_EQ(model.pageToHoleFromWatch(11, &forward), 11);
    EXPECT_FALSE(forward);
    EXPECT_FALSE(model.pageToHoleFromWatch(11, &forward)) << "the hole shown";
    EXPECT_FALSE(model.pageToHoleFromWatch(5, &forward)) << "before the first hole in play";
    EXPECT_FALSE(model.pageToHoleFromWatch(19, &forward));
    EXPECT_FALSE(model.pageToHoleFromWatch(0, &forward));
    EXPECT_EQ(round.currentHole(), 11);
    EXPECT_TRUE(watch->calls.isEmpty()) << "never echoed";
}

// The par line joins the distinct pars and stroke indexes over all tees;
// one tee label per colour, the first tee of each, in the user's unit.
TEST_F(GpsScreenModelTest, ParLineAndTeeRow)
{
    using namespace CourseFixture;
    {
        GpsScreenModel none;
        EXPECT_EQ(none.holeCaption(), QStringLiteral("-")) << "no round";
        EXPECT_EQ(none.title(), Localization::text(QStringLiteral("72-NoCourseSelected")));
    }
    std::vector<Hole> yellow = holes(18, 1, 18);
    yellow[0].hcp = 9;
    writeScorecard(QStringLiteral("2001"),
        { tee(QStringLiteral("A"), QStringLiteral("White"), holes(18, 1, 18)),
            tee(QStringLiteral("B"), QStringLiteral("Yellow"), yellow),
            tee(QStringLiteral("C"), QStringLiteral("White"), holes(18, 1, 18)),
            tee(QStringLiteral("D"), QStringLiteral("Black"), holes(18, 1, 18)) });
    writeGreens(QStringLiteral("2001"));
    const ZRDataItem::Ptr course
        = courseRecord(QStringLiteral("2001"), QStringLiteral("1042"), QStringLiteral("Alder"));
    course->addStringProperty(QStringLiteral("gps_active"), QStringLiteral("1"));
    course->addStringProperty(QStringLiteral("measured_in"), QStringLiteral("yard"));
    SCRoundDC::sharedInstanceOf().addCourse(course);
    GpsScreenModel model;
    model.didAppear();
    EXPECT_EQ(model.parText(), QStringLiteral("Par 4 · Stroke index 7/9"));
    const QList<GpsScreenModel::TeeLabel> row = model.teeLabels();
    ASSERT_EQ(row.size(), 3);
    // Hole 1 is 301 yards: 275 m (275.23).
    EXPECT_EQ(row[0].text, QStringLiteral("275"));
    EXPECT_EQ(row[0].colour, SCRoundDC::colorForName(QStringLiteral("White")));
    EXPECT_EQ(row[1].colour, SCRoundDC::colorForName(QStringLiteral("Yellow")));
    EXPECT_EQ(row[2].colour, SCRoundDC::colorForName(QStringLiteral("Black")));
    setUnit(QStringLiteral("Yard"));
    EXPECT_EQ(model.teeLabels()[0].text, QStringLiteral("301"));
    EXPECT_EQ(model.title(), QStringLiteral("Alder"));
    EXPECT_EQ(model.holeCaption(), QStringLiteral("Hole 1"));
}
