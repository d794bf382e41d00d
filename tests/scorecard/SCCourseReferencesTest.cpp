#include "TestSandbox.h"

#include "CourseFixture.h"
#include "FileOpenCount.h"
#include "SCArchiveFiles.h"
#include "SCCourseReferences.h"
#include "SCRoundDC.h"
#include "ZRFileUtility.h"

namespace {

// An archived round on a course of the club.
void archiveRound(const QString &id, const QString &courseId, const QString &clubId)
{
    const ZRDataItem::Ptr round = ZRDataItem::create();
    const ZRDataItem::Ptr holder = ZRDataItem::create();
    holder->addChild(CourseFixture::courseRecord(courseId, clubId, QStringLiteral("Championship")));
    round->addChild(holder);
    round->setFolder(SCArchiveFiles::kFolder);
    ASSERT_TRUE(round->save(id));
}

} // namespace

class SCCourseReferencesTest : public TestSandbox
{
};

// A synchronisation looks at the rounds once for each club it retires; the
// archive is read once all the same, and each later look reads only the
// rounds archived since. The active round is read at every look.
TEST_F(SCCourseReferencesTest, TheArchiveIsReadOnceHoweverManyLooks)
{
    ZRFileUtility::createFolderInDocuments(SCArchiveFiles::kFolder);
    archiveRound(QStringLiteral("A1"), QStringLiteral("107"), QStringLiteral("7"));
    archiveRound(QStringLiteral("A2"), QStringLiteral("108"), QStringLiteral("8"));
    archiveRound(QStringLiteral("A3"), QStringLiteral("109"), QStringLiteral("9"));
    CourseFixture::writeScorecard(QStringLiteral("105"),
        { CourseFixture::tee(QStringLiteral("HINTERE_ABSCHLAEGE_HERREN"), QStringLiteral("Yellow"),
            CourseFixture::holes(18, 1, 18)) });
    SCRoundDC::sharedInstanceOf().addCourse(
        CourseFixture::courseRecord(QStringLiteral("105"), QStringLiteral("5"), QStringLiteral("Home")));
    ASSERT_TRUE(SCRoundDC::sharedInstanceOf().flush());

    FileOpenCount opens(SCArchiveFiles::folderPath());
    ASSERT_TRUE(opens.valid());
    SCCourseReferences::ArchivedRounds rounds;
    for (int look = 0; look < 10; ++look) {
        SCOPED_TRACE(look);
        rounds.update();
        const SCCourseReferences named = rounds.withActiveRound();
        for (const char *club : { "5", "7", "8", "9" })
            EXPECT_TRUE(named.namesClub(club)) << club;
        // The active round needs its course's files; an archived one only its club's.
        EXPECT_TRUE(named.namesCourse("105"));
        EXPECT_FALSE(named.namesCourse("107"));
        EXPECT_EQ(opens.take(), look == 0 ? 3 : 0);
    }

    // A round archived since, and one deleted since.
    archiveRound(QStringLiteral("A4"), QStringLiteral("110"), QStringLiteral("10"));
    ASSERT_TRUE(SCArchiveFiles::remove(QStringLiteral("A1")));
    opens.take();
    rounds.update();
    const SCCourseReferences named = rounds.withActiveRound();
    EXPECT_EQ(opens.take(), 1);
    EXPECT_TRUE(named.namesClub("10"));
    EXPECT_FALSE(named.namesClub("7"));
    EXPECT_TRUE(named.namesClub("8"));
}
