#include "CourseFilesService.h"

#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "MainQueue.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "ServerRequest.h"

#include <QFileInfo>

using namespace DirectoryKeys;

namespace {

bool hasRecords(const ZRDataItem::Ptr &reply)
{
    return reply && reply->numberOfChilds() > 0;
}

bool fileExists(const QString &fileName)
{
    const QString path = DirectoryRecords::recordFilePath(fileName);
    return !path.isEmpty() && QFileInfo::exists(path);
}

ZRDataItem::Ptr courseWithId(const ZRDataItem::Ptr &courses, const QString &courseId)
{
    return courses ? courses->childrenWithProperty(kId, courseId) : nullptr;
}

bool addFavouriteCourse(const ZRDataItem::Ptr &course)
{
    return MainQueue::sync([&] { SCPlaceFavoritesDC::sharedInstanceOf().addRecord(course); });
}

} // namespace

bool CourseFilesService::isDataFileDownloaded(const ZRDataItem::Ptr &courses, const QString &courseId)
{
    const ZRDataItem::Ptr course = courseWithId(courses, courseId);
    if (!course)
        return true;
    const QString gps = course->stringProperty(kGpsActive);
    const QString scorecard = course->stringProperty(kScorecardActive);
    const bool hasScorecard = fileExists(DirectoryRecords::scorecardFileName(courseId));
    const bool hasGps = fileExists(DirectoryRecords::xdataFileName(courseId));
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    if (gps == one && scorecard == one)
        return hasScorecard && hasGps;
    if (gps == one && scorecard == zero)
        return hasGps;
    if (gps == zero && scorecard == one)
        return hasScorecard;
    return true;
}

bool CourseFilesService::isAllChildsDownloaded(const ZRDataItem::Ptr &courses, const QString &childIds)
{
    for (const QString &id : childIds.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!isDataFileDownloaded(courses, id))
            return false;
    }
    return true;
}

int CourseFilesService::holesInPlay(const ZRDataItem::Ptr &tee)
{
    if (!tee)
        return 0;
    int count = 0;
    for (const ZRDataItem::Ptr &hole : tee->children()) {
        if (!hole->stringProperty(kMeter).isEmpty())
            ++count;
    }
    return count;
}

CourseFilesService::Groups CourseFilesService::groupCourses(const ZRDataItem::Ptr &courses)
{
    Groups groups;
    if (!courses)
        return groups;
    const ZRDataItem::List list = courses->children();
    for (int i = 0; i < int(list.size()); ++i) {
        const ZRDataItem::Ptr &course = list[i];
        const QString fileName = DirectoryRecords::scorecardFileName(course->stringProperty(kId));
        const ZRDataItem::Ptr scorecard
            = fileName.isEmpty() ? nullptr : ZRDataItem::load(fileName, kDataFolder);
        const ZRDataItem::Ptr firstTee = hasRecords(scorecard) ? scorecard->childrenAtIndex(0) : nullptr;
        course->addIntegerProperty(kIndex, i);
        (holesInPlay(firstTee) == 9 ? groups.with9Holes : groups.with18Holes).push_back(course);
    }
    return groups;
}

void CourseFilesService::writeCourseFiles(const QString &courseId, const StopToken &stop)
{
    const QString scorecardName = DirectoryRecords::scorecardFileName(courseId);
    const QString xdataName = DirectoryRecords::xdataFileName(courseId);
    if (scorecardName.isEmpty() || xdataName.isEmpty())
        return; // logged by the name check
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    // The service is asked with the id as a number, as it always was.
    const ZRDataItem::Ptr scorecard
        = server.getScorecardForCourse(QString::number(courseId.toLongLong()), stop);
    if (hasRecords(scorecard) && !stop.stopRequested())
        DirectoryRecords::saveRecord(scorecard, scorecardName);
    const ZRDataItem::Ptr gps = server.getGPSForCourse(courseId, stop);
    if (hasRecords(gps) && !stop.stopRequested())
        DirectoryRecords::saveRecord(gps, xdataName);
}

bool CourseFilesService::markClubComplete(const QString &clubId, const ZRDataItem::Ptr &club)
{
    const QString clubFile = DirectoryRecords::clubFileName(clubId);
    if (clubFile.isEmpty())
        return true;
    const ZRDataItem::Ptr stored = club ? club : ZRDataItem::load(clubFile, kDataFolder);
    if (stored) {
        stored->addBooleanProperty(kIsIncompleteDownload, false);
        DirectoryRecords::saveRecord(stored, clubFile);
    }
    return MainQueue::sync([&] {
        SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
        // A club that is no favourite gets an empty record, which
        // updateClubData() leaves alone.
        const ZRDataItem::Ptr favourite = clubs.getClubData(clubId);
        favourite->addBooleanProperty(kIsIncompleteDownload, false);
        clubs.updateClubData(favourite);
    });
}

void CourseFilesService::downloadPlaces(const ZRDataItem::Ptr &courses, const StopToken &stop)
{
    if (!courses)
        return;
    QString clubId;
    for (const ZRDataItem::Ptr &course : courses->children()) {
        if (stop.stopRequested() || !addFavouriteCourse(course))
            return;
        writeCourseFiles(course->stringProperty(kId), stop);
        clubId = course->stringProperty(kGolfClubsId);
    }
    if (!clubId.isEmpty() && !stop.stopRequested())
        markClubComplete(clubId, nullptr);
}

void CourseFilesService::performInCompleteDownload(
    const ZRDataItem::Ptr &club, const ZRDataItem::Ptr &courses, int module, const StopToken &stop)
{
    if (!club || !courses)
        return;
    const QString clubId = club->stringProperty(kId);
    if (!DirectoryRecords::isValidId(clubId)) {
        Console::log(QStringLiteral("Course download skips a club whose id is not a plain number"));
        return;
    }
    const ZRDataItem::Ptr reply = ServerRequest::sharedInstanceOf().getCoursesForClub(clubId, module, stop);
    if (reply) {
        for (const ZRDataItem::Ptr &course : reply->children()) {
            if (stop.stopRequested())
                return;
            course->addStringProperty(kClubId, clubId);
            bool added = false;
            {
                std::lock_guard lock(courses->lock());
                if (const ZRDataItem::Ptr old = courseWithId(courses, course->stringProperty(kId))) {
                    courses->removeChild(old);
                    courses->addChild(course);
                } else {
                    courses->addChild(course);
                    courses->sortChildrenBy(kName, 0);
                    added = true;
                }
            }
            if (added && !addFavouriteCourse(course))
                return;
            writeCourseFiles(course->stringProperty(kId), stop);
        }
    }
    if (!stop.stopRequested())
        markClubComplete(clubId, club);
}
