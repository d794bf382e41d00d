#include "SyncDevices.h"

#include "../../documents/ui/PdfTools.h"
#include "../../scorecard/ui/ScorecardScreensSupport.h"

#include "AppPrintingController.h"
#include "FavouritesSync.h"
#include "LoopbackServer.h"
#include "SCArchiveFiles.h"
#include "SCDocGenerator.h"
#include "SCPlayerDiscountVC.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
#include "ScorecardArchiver.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QPdfWriter>

namespace {

// A round on a course chosen from the loopback directory ("Example Golf Club
// Alder Heath", "Alder Course 1-18"), then the synchronisation that links
// the club to its backend twin, as the run command's backend holds the
// directory's clubs. Whatever the round's state - chosen, under way, paused
// or archived - it keeps its tees, GPS points and scores, and its documents
// print the club's logo.
class ChosenCourseSyncTest : public SyncDevices, public ScorecardScreenTest
{
protected:
    static inline const QString kWebId = QStringLiteral("1042");
    static inline const QString kCourse = QStringLiteral("Alder Course 1-18");

    void SetUp() override
    {
        SyncDevices::SetUp();
        ASSERT_NO_FATAL_FAILURE(seedSampleDirectory());
        ASSERT_TRUE(m_directory.start());
        QFile sample(sampleDirectory() + "/clubs/" + kWebId + ".json");
        ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
        for (const QJsonValue &course :
            QJsonDocument::fromJson(sample.readAll()).object().value("courses").toArray()) {
            if (course.toObject().value("long_name").toString() == kCourse)
                m_tees = int(course.toObject().value("tees").toArray().size());
        }
        ASSERT_GT(m_tees, 1);
        QImage logo;
        ASSERT_TRUE(logo.load(sampleDirectory() + "/logos/" + kWebId + ".jpg"));
        m_logoSize = logo.size();

        m_account = newAccount("golfer");
        useDevice(m_deviceA);
        ASSERT_TRUE(downloadFromDirectory(m_directory, kWebId));
    }

    void TearDown() override
    {
        closeTab();
        Localization::shared().setLanguage("en");
        SyncDevices::TearDown();
    }

    static SCRoundDC &round() { return SCRoundDC::sharedInstanceOf(); }

    // As the course choice hands the favourite course to the round.
    void chooseCourse()
    {
        const ZRDataItem::Ptr course = stored("favoredPlaces")->childrenWithProperty("long_name", kCourse);
        ASSERT_TRUE(course);
        m_courseId = course->stringProperty("id");
        round().addCourse(course);
        ASSERT_EQ(int(round().scorecardData().size()), m_tees);
    }

    // Two players, three holes scored, the fourth hole shown.
    void playThreeHoles()
    {
        for (const auto &[name, tee] : { std::pair { "Anna", 0 }, std::pair { "Ben", 1 } }) {
            const ZRDataItem::Ptr player = ZRDataItem::create();
            player->addStringProperty(SCRecordKeys::kName, name);
            player->addIntegerProperty(SCRecordKeys::kDeductionIndex, tee);
            player->addDoubleProperty(SCRecordKeys::kHandicap, 18.0);
            player->addIntegerProperty(
                SCRecordKeys::kPlayingHcpUserPref, SCRecordKeys::kUseComputedPlayingHcp);
            ASSERT_TRUE(round().addPlayer(player));
        }
        round().startRound();
        ASSERT_TRUE(round().hasStartedRound());
        for (qint64 hole = 1; hole <= 3; ++hole) {
            round().changeBruttoValue(3 + hole, 0, hole - 1);
            round().changeBruttoValue(4 + hole, 1, hole - 1);
        }
        round().changeCurrentHole(4);
        ASSERT_TRUE(round().flush());
    }

    // The user's sync at a launch: the club becomes its backend twin and the
    // twin's courses take the place of the directory's in the list.
    void link()
    {
        const auto client = clientFor(m_account);
        FavouritesSync sync(*client);
        ASSERT_TRUE(sync.clubsUploadPass());
        const ZRDataItem::Ptr club = stored("favoredClubs")->childrenAtIndex(0);
        ASSERT_TRUE(club);
        ASSERT_EQ(club->stringProperty("webtool_club_id"), kWebId);
        ASSERT_NE(club->stringProperty("id"), kWebId);
        ASSERT_FALSE(stored("favoredPlaces")->childrenWithProperty("id", m_courseId))
            << "the directory's course is still listed: the link did not replace it";
    }

    // A new launch of the app on the same home.
    void restart()
    {
        ASSERT_TRUE(round().flush());
        useDevice(*m_home);
    }

    void expectScores(qint64 lastHole)
    {
        ASSERT_EQ(round().numberOfPlayers(), 2);
        for (qint64 hole = 1; hole <= lastHole; ++hole) {
            EXPECT_EQ(round().pointsForPlayerAtIndex(0, hole - 1).bruttoschlag, double(3 + hole)) << hole;
            EXPECT_EQ(round().pointsForPlayerAtIndex(1, hole - 1).bruttoschlag, double(4 + hole)) << hole;
        }
    }

    // What the round needs of its course: the chosen course, its tees and
    // the GPS points of every hole.
    void expectCourse()
    {
        ASSERT_TRUE(round().course());
        EXPECT_EQ(round().course()->stringProperty("id"), m_courseId);
        EXPECT_EQ(int(round().scorecardData().size()), m_tees);
        for (qint64 hole = 1; hole <= 18; ++hole)
            EXPECT_TRUE(round().gpsInfoForHole(hole)) << "GPS points of hole " << hole;
    }

    // A new player's tee choice, on the screen, in English and German.
    void expectTeeButtons(const QString &shot)
    {
        for (const QString language : { "en", "de" }) {
            Localization::shared().setLanguage(language);
            openTab();
            auto *tees = new SCPlayerDiscountVC;
            tees->setItem(ZRDataItem::create());
            m_navigation->pushViewController(tees, false);
            settle();
            EXPECT_EQ(int(tees->teeButtons().size()), m_tees) << language.toStdString();
            EXPECT_FALSE(ScreenShot::save(m_window, shot + "_" + language).isEmpty());
            closeTab();
        }
    }

    // Prints the HTML document to a PDF and tells whether the club's logo
    // (the directory's picture, at its size in pixels) is among its pictures.
    bool printsTheLogo(const QString &html, const QString &name)
    {
        const QString pdf = root() + "/" + name + ".pdf";
        {
            QPdfWriter writer(pdf);
            QString error;
            EXPECT_TRUE(AppPrintingController::printHtmlTo(html, writer, &error)) << error.toStdString();
        }
        // "pdfimages -list": a line per picture; columns 4 and 5 are its size.
        const QStringList lines = PdfTools::run(QStringLiteral("pdfimages"), { QStringLiteral("-list"), pdf })
                                      .split(u'\n')
                                      .mid(2);
        for (const QString &line : lines) {
            const QStringList columns = line.simplified().split(u' ');
            if (columns.size() > 4 && QSize(columns[3].toInt(), columns[4].toInt()) == m_logoSize)
                return true;
        }
        return false;
    }

    static bool existsInData(const QString &name)
    {
        return QFileInfo::exists(Sandbox::documents() + "/data/" + name);
    }

    LoopbackServer m_directory;
    Account m_account;
    QTemporaryDir *m_home = &m_deviceA;
    QString m_courseId;
    int m_tees = 0;
    QSize m_logoSize;
};

} // namespace

TEST_F(ChosenCourseSyncTest, AChosenCourseKeepsItsTeesThroughTheLinkAndItsFilesGoOnceTheRoundEnds)
{
    ASSERT_NO_FATAL_FAILURE(chooseCourse());
    ASSERT_NO_FATAL_FAILURE(restart()); // a language change restarts the app, which syncs at launch
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_NO_FATAL_FAILURE(restart());
    expectCourse();
    expectTeeButtons("SCPlayerDiscountView_after_link");

    // Kept while the round names them, also through later syncs ...
    ASSERT_NO_FATAL_FAILURE(link());
    for (const QString &file :
        { "club-" + kWebId + ".data", "scorecard-" + m_courseId + ".data", "xdata-" + m_courseId + ".data" })
        EXPECT_TRUE(existsInData(file)) << file.toStdString();
    // ... and gone at the first sync after nothing names them.
    round().finishRound();
    ASSERT_NO_FATAL_FAILURE(link());
    for (const QString &file : { "club-" + kWebId + ".data", "thumbnail-" + kWebId + ".jpg",
             "scorecard-" + m_courseId + ".data", "xdata-" + m_courseId + ".data" })
        EXPECT_FALSE(existsInData(file)) << file.toStdString();
}

TEST_F(ChosenCourseSyncTest, ARoundUnderWayOrPausedKeepsScoresTeesAndGpsThroughTheLink)
{
    for (const bool paused : { false, true }) {
        SCOPED_TRACE(paused ? "paused" : "under way");
        if (paused) {
            // Another home of the same user: the club is linked to the
            // favourite the first one made.
            m_home = &m_deviceB;
            useDevice(*m_home);
            ASSERT_TRUE(downloadFromDirectory(m_directory, kWebId));
        }
        ASSERT_NO_FATAL_FAILURE(chooseCourse());
        ASSERT_NO_FATAL_FAILURE(playThreeHoles());
        if (paused) {
            // The round screen closed, then the app quit.
            ASSERT_NO_FATAL_FAILURE(restart());
        }
        ASSERT_NO_FATAL_FAILURE(link());
        if (!paused) {
            // Played on in the same run.
            expectCourse();
            round().changeBruttoValue(3 + 4, 0, 3);
            round().changeBruttoValue(4 + 4, 1, 3);
        }
        ASSERT_NO_FATAL_FAILURE(restart());
        EXPECT_TRUE(round().hasStartedRound());
        EXPECT_EQ(round().currentHole(), 4);
        expectCourse();
        expectScores(paused ? 3 : 4);
        EXPECT_TRUE(printsTheLogo(SCDocGenerator().createHtmlForPrint(), paused ? "paused" : "under-way"));
    }
}

TEST_F(ChosenCourseSyncTest, AnArchivedRoundPrintsItsClubsLogoAfterTheLink)
{
    ASSERT_NO_FATAL_FAILURE(chooseCourse());
    ASSERT_NO_FATAL_FAILURE(playThreeHoles());
    const QString archiveId = ScorecardArchiver::archive(round());
    ASSERT_FALSE(archiveId.isEmpty());
    ScorecardArchiver::finish(round(), archiveId);
    ASSERT_NO_FATAL_FAILURE(link());
    ASSERT_NO_FATAL_FAILURE(restart());

    QFile print(SCArchiveFiles::path(archiveId, "_Print.html"));
    ASSERT_TRUE(print.open(QIODevice::ReadOnly));
    EXPECT_TRUE(printsTheLogo(QString::fromUtf8(print.readAll()), "archived"));
    // The archived round needs its club's file and logo, not the course's.
    EXPECT_FALSE(existsInData("scorecard-" + m_courseId + ".data"));
}
