/*
 * Decides whether a club's courses have their scorecard and GPS files on the device, groups
 * courses by hole count and downloads the files. downloadPlaces and performInCompleteDownload walk
 * the courses, make each a favourite through the main queue, write its two files with
 * writeCourseFiles and record misses with noteCourse. Only when no course failed does
 * markClubComplete clear the incomplete flag on the club file and the favourite club. Both
 * downloads return early on the stop token or when a main-queue call reports false, leaving
 * complete false.
 */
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
    // A null reply and one without children both count as no records.
    return reply && reply->numberOfChilds() > 0;
}

bool fileExists(const QString &fileName)
{
    const QString path = DirectoryRecords::recordFilePath(fileName);
    // A name the records module refuses gives an empty path, which counts as missing.
    return !path.isEmpty() && QFileInfo::exists(path);
}

ZRDataItem::Ptr courseWithId(const ZRDataItem::Ptr &courses, const QString &courseId)
{
    return courses ? courses->childrenWithProperty(kId, courseId) : nullptr;
}

bool addFavouriteCourse(const ZRDataItem::Ptr &course)
{
    // The favourite store is changed on the main thread while this thread waits. A false result
    // from MainQueue::sync makes both downloads give up.
    return MainQueue::sync([&] { SCPlaceFavoritesDC::sharedInstanceOf().addRecord(course); });
}

} // namespace

bool CourseFilesService::isDataFileDownloaded(const ZRDataItem::Ptr &courses, const QString &courseId)
{
    const ZRDataItem::Ptr course = courseWithId(courses, courseId);
    // An unknown id counts as present, so isAllChildsDownloaded does not fail on ids that
    // `courses` lacks.
    if (!course)
        return true;
    const QString gps = course->stringProperty(kGpsActive);
    const QString scorecard = course->stringProperty(kScorecardActive);
    const bool hasScorecard = fileExists(DirectoryRecords::scorecardFileName(courseId));
    const bool hasGps = fileExists(DirectoryRecords::xdataFileName(courseId));
    const QString one = QStringLiteral("1");
    const QString zero = QStringLiteral("0");
    // The flags are compared as the texts "1" and "0", and any other value, such as an empty one,
    // falls through to true. For example, gps "1" with scorecard "0" needs only the xdata file.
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
    // Empty entries from doubled or trailing commas are skipped, and an empty list gives true.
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
        // A hole counts when its "meter" value is not empty.
        if (!hole->stringProperty(kMeter).isEmpty())
            ++count;
    }
    return count;
}

int CourseFilesService::gpsHoles(const QString &courseId)
{
    // The GPS file holds one list whose items are the holes in order.
    const QString fileName = DirectoryRecords::xdataFileName(courseId);
    const ZRDataItem::Ptr gps = fileName.isEmpty() ? nullptr : ZRDataItem::load(fileName, kDataFolder);
    // Counts the children of the file's first list; a missing or empty file gives 0.
    return hasRecords(gps) ? int(gps->childrenAtIndex(0)->numberOfChilds()) : 0;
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
        // The index is written onto the record itself, so the caller's course records change as a
        // side effect.
        course->addIntegerProperty(kIndex, i);
        // Exactly 9 holes goes to the 9-hole group. Any other count, including 0 when neither file
        // exists, goes to the 18-hole group.
        const int holes = firstTee ? holesInPlay(firstTee) : gpsHoles(course->stringProperty(kId));
        (holes == 9 ? groups.with9Holes : groups.with18Holes).push_back(course);
    }
    return groups;
}

bool CourseFilesService::writeCourseFiles(const QString &courseId, const StopToken &stop)
{
    const QString scorecardName = DirectoryRecords::scorecardFileName(courseId);
    const QString xdataName = DirectoryRecords::xdataFileName(courseId);
    if (scorecardName.isEmpty() || xdataName.isEmpty())
        return false; // logged by the name check
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    bool saved = true;
    // The service is asked with the id as a number, as it always was.
    const ZRDataItem::Ptr scorecard
        = server.getScorecardForCourse(QString::number(courseId.toLongLong()), stop);
    // A file is written only when records came back and no stop arrived. A failed or stopped
    // request therefore keeps the earlier file and leaves saved true.
    if (hasRecords(scorecard) && !stop.stopRequested())
        saved = DirectoryRecords::saveRecord(scorecard, scorecardName);
    const ZRDataItem::Ptr gps = server.getGPSForCourse(courseId, stop);
    if (hasRecords(gps) && !stop.stopRequested())
        saved = DirectoryRecords::saveRecord(gps, xdataName) && saved;
    return saved;
}

void CourseFilesService::noteCourse(
    Outcome &outcome, const ZRDataItem::Ptr &courses, const QString &courseId, bool saved)
{
    // A file that did not arrive is as missing as one that was not saved.
    if (!saved || !isDataFileDownloaded(courses, courseId))
        outcome.failedCourses.append(courseId);
}

bool CourseFilesService::markClubComplete(const QString &clubId, const ZRDataItem::Ptr &club)
{
    const QString clubFile = DirectoryRecords::clubFileName(clubId);
    if (clubFile.isEmpty())
        return false;
    // Without its stored file the club is not on the device: not complete.
    const ZRDataItem::Ptr stored = club ? club : ZRDataItem::load(clubFile, kDataFolder);
    if (!stored)
        return false;
    // The flag is set before saving and put back on failure, so the record in memory matches the
    // file.
    stored->addBooleanProperty(kIsIncompleteDownload, false);
    if (!DirectoryRecords::saveRecord(stored, clubFile)) {
        stored->addBooleanProperty(kIsIncompleteDownload, true);
        return false;
    }
    // Runs on the main thread and waits for it. The result is what MainQueue::sync reports.
    return MainQueue::sync([&] {
        SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
        // A club that is no favourite gets an empty record, which
        // updateClubData() leaves alone.
        const ZRDataItem::Ptr favourite = clubs.getClubData(clubId);
        favourite->addBooleanProperty(kIsIncompleteDownload, false);
        clubs.updateClubData(favourite);
    });
}

CourseFilesService::Outcome CourseFilesService::downloadPlaces(
    const ZRDataItem::Ptr &courses, const StopToken &stop)
{
    Outcome outcome;
    if (!courses)
        return outcome; // the course list did not arrive
    QString clubId;
    // Each pass overwrites clubId, so the club marked complete is the one named by the last
    // course.
    for (const ZRDataItem::Ptr &course : courses->children()) {
        // A stop or a false main-queue call returns what has been gathered so far, with complete
        // still false.
        if (stop.stopRequested() || !addFavouriteCourse(course))
            return outcome;
        const QString courseId = course->stringProperty(kId);
        noteCourse(outcome, courses, courseId, writeCourseFiles(courseId, stop));
        clubId = course->stringProperty(kGolfClubsId);
    }
    if (stop.stopRequested())
        return outcome;
    if (clubId.isEmpty())
        outcome.complete = true; // a club without courses has nothing to miss
    else if (outcome.failedCourses.isEmpty())
        outcome.complete = markClubComplete(clubId, nullptr);
    return outcome;
}

CourseFilesService::Outcome CourseFilesService::performInCompleteDownload(
    const ZRDataItem::Ptr &club, const ZRDataItem::Ptr &courses, int module, const StopToken &stop)
{
    Outcome outcome;
    if (!club || !courses)
        return outcome;
    const QString clubId = club->stringProperty(kId);
    // The id is checked before any request is made, so a malformed id never reaches the service.
    if (!DirectoryRecords::isValidId(clubId)) {
        Console::log(QStringLiteral("Course download skips a club whose id is not a plain number"));
        return outcome;
    }
    const ZRDataItem::Ptr reply = ServerRequest::sharedInstanceOf().getCoursesForClub(clubId, module, stop);
    if (!reply) {
        // The course list did not arrive: the club stays incomplete, and the
        // courses whose files are missing stay red.
        for (const ZRDataItem::Ptr &course : courses->children())
            noteCourse(outcome, courses, course->stringProperty(kId), true);
        return outcome;
    }
    for (const ZRDataItem::Ptr &course : reply->children()) {
        if (stop.stopRequested())
            return outcome;
        // Each fetched course is tagged with the club id before it enters `courses`.
        course->addStringProperty(kClubId, clubId);
        bool added = false;
        {
            // The lock is held only while `courses` changes. Adding the favourite waits for the
            // main thread, so it happens after the lock is released.
            std::lock_guard lock(courses->lock());
            if (const ZRDataItem::Ptr old = courseWithId(courses, course->stringProperty(kId))) {
                courses->removeChild(old);
                // A replaced course is appended at the end without re-sorting; only a newly added
                // course triggers the sort by name.
                courses->addChild(course);
            } else {
                courses->addChild(course);
                courses->sortChildrenBy(kName, 0);
                added = true;
            }
        }
        // Only new courses are added as favourites.
        if (added && !addFavouriteCourse(course))
            return outcome;
        const QString courseId = course->stringProperty(kId);
        noteCourse(outcome, courses, courseId, writeCourseFiles(courseId, stop));
    }
    // The club record passed in is updated and saved, instead of being loaded again from its file.
    if (!stop.stopRequested() && outcome.failedCourses.isEmpty())
        outcome.complete = markClubComplete(clubId, club);
    return outcome;
}
