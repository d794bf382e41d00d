/*
 * Holds the steps shared by the club screen and the club preview on the way from a club to its
 * course choice. One step collects a club's favourite courses from the favourites store. Another
 * pushes the course-choice screen. The third runs a course download on the application's executor
 * and hands the result back on the main thread.
 */
#include "ClubSelection.h"

#include "DirectoryKeys.h"
#include "DirectoryScreens.h"
#include "Executor.h"
#include "GoogleAnalytics.h"
#include "MainQueue.h"
#include "NavigationController.h"
#include "SCPlaceChooseVC.h"
#include "SCPlaceFavoritesDC.h"

using namespace DirectoryKeys;

ZRDataItem::Ptr ClubSelection::favouriteCoursesOf(const QString &clubId)
{
    const ZRDataItem::Ptr details = ZRDataItem::create();
    // Scans every favourite course and keeps those whose club id matches; with no match the new
    // record has no children.
    for (const ZRDataItem::Ptr &course : SCPlaceFavoritesDC::sharedInstanceOf().allRecords()->children()) {
        if (course->stringProperty(kClubId) == clubId)
            details->addChild(course);
    }
    return details;
}

void ClubSelection::openCourseChoice(
    ViewController *from, const ZRDataItem::Ptr &courses, int module, bool isFavorites)
{
    // A null screen, or one not on a navigation stack, pushes nothing.
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation)
        return;
    auto *choose = new SCPlaceChooseVC;
    choose->setCallingModule(module);
    choose->setData(courses);
    choose->setIsFavorites(isFavorites);
    navigation->pushViewController(choose, true);
}

bool ClubSelection::startDownload(QObject *owner, const StopToken &ownerToken, const ZRDataItem::Ptr &club,
    int module, Download download, std::function<void(const ZRDataItem::Ptr &courses)> done)
{
    // The event is sent before the work is offered, so it is sent even when the executor refuses.
    GoogleAnalytics::tagEvent(QStringLiteral("Golf Club Download"), DirectoryScreens::moduleAction(module),
        club->stringProperty(kFullOfficialName));
    const QPointer<QObject> alive(owner);
    return Executor::shared().run(
        [download, done, alive](const StopToken &stop) {
            const ZRDataItem::Ptr courses = download(stop);
            // Stopped work posts nothing. Work that finished posts, but `done` runs only if the
            // owner still exists on the main thread.
            if (stop.stopRequested())
                return;
            MainQueue::async([alive, done, courses] {
                if (alive)
                    done(courses);
            });
        },
        ownerToken);
}
