#include "SCPlaceFavoritesDC.h"

#include "Clock.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "DirectorySettings.h"
#include "Executor.h"
#include "MainQueue.h"
#include "NotificationCenter.h"
#include "SCClubFavoritesDC.h"
#include "ServerRequest.h"
#include "SharedInstance.h"
#include "ZRNetworkUtility.h"
#include "ZRSettings.h"

#include "ZRFileUtility.h"

#include <algorithm>
#include <cstdlib>

using namespace DirectoryKeys;

namespace {

constexpr int kRefreshModule = 1;
constexpr qint64 kOneDay = 86400;

// A reply counts only when it holds at least one record; anything else
// leaves what is stored alone.
bool hasRecords(const ZRDataItem::Ptr &reply)
{
    return reply && reply->numberOfChilds() > 0;
}

} // namespace

SCPlaceFavoritesDC::SCPlaceFavoritesDC()
    : SCListStore(kFavoredPlaces, kId, true)
{ }

SCPlaceFavoritesDC::~SCPlaceFavoritesDC()
{
    // A running refresh sees this at once and touches the store no more:
    // its changes run on this (the main) thread and check the token first.
    m_work.requestStop();
}

SCPlaceFavoritesDC &SCPlaceFavoritesDC::sharedInstanceOf()
{
    static SharedInstance<SCPlaceFavoritesDC> shared;
    return shared.get([] {
        // The refresh uses the favourite clubs: made first, they go last.
        SCClubFavoritesDC::sharedInstanceOf();
        auto store = std::make_unique<SCPlaceFavoritesDC>();
        store->load();
        return store;
    });
}

bool SCPlaceFavoritesDC::hasSameId(const ZRDataItem::Ptr &course) const
{
    return course && data()->childrenWithProperty(kId, course->stringProperty(kId)) != nullptr;
}

bool SCPlaceFavoritesDC::addRecord(const ZRDataItem::Ptr &course)
{
    if (!course)
        return false;
    {
        std::lock_guard lock(data()->lock());
        if (hasSameId(course))
            return false;
        data()->addChild(course);
        if (data()->integerProperty(kSortOrder) != 1)
            data()->sortChildrenBy(kName, 0);
    }
    const bool saved = save();
    notifyConsumer();
    return saved;
}

bool SCPlaceFavoritesDC::deleteRecord(const ZRDataItem::Ptr &course)
{
    if (!course)
        return true;
    const QString courseId = course->stringProperty(kId);
    // Only a checked id names files, so a strange id touches none.
    if (DirectoryRecords::isValidId(courseId)) {
        ZRFileUtility::deleteFile(
            DirectoryRecords::recordFilePath(DirectoryRecords::scorecardFileName(courseId)));
        ZRFileUtility::deleteFile(
            DirectoryRecords::recordFilePath(DirectoryRecords::xdataFileName(courseId)));
    } else {
        Console::warning(lcDirectory,
            QStringLiteral("Deleting a course whose id is not a plain number ('%1'): no files touched")
                .arg(courseId));
    }
    const ZRDataItem::Ptr stored = data()->childrenWithProperty(kId, courseId);
    return SCListStore::deleteRecord(stored ? stored : course);
}

void SCPlaceFavoritesDC::replaceEntryWithId(const ZRDataItem::Ptr &course)
{
    if (!course)
        return;
    std::lock_guard lock(data()->lock());
    if (const ZRDataItem::Ptr stored = data()->childrenWithProperty(kId, course->stringProperty(kId)))
        data()->removeChild(stored);
    data()->addChild(course);
}

void SCPlaceFavoritesDC::autoUpdateAll()
{
    if (!ZRNetworkUtility::isWifiAvailable())
        return;
    const QDateTime last = ZRSettings::sharedInstanceOf()->dateProperty(kLastServerSync);
    if (!last.isValid() || std::abs(last.secsTo(Clock::now())) > kOneDay)
        updateAll();
}

void SCPlaceFavoritesDC::updateAll()
{
    if (m_updating.exchange(true))
        return; // the running refresh's notification answers this call too
    const StopToken owner = m_work.token();
    const bool started = Executor::shared().run(
        [this, owner](const StopToken &stop) {
            performUpdateAll(stop);
            MainQueue::async([this, owner] {
                if (!owner.stopRequested())
                    sendSyncConfirmed();
            });
        },
        owner);
    if (!started)
        m_updating = false;
}

bool SCPlaceFavoritesDC::onMainWhileAlive(const StopToken &stop, const std::function<void()> &change)
{
    bool ran = false;
    MainQueue::sync([&] {
        if (stop.stopRequested())
            return;
        change();
        ran = true;
    });
    return ran;
}

// What the requests of one refresh came to: a refresh in which every
// request failed says nothing about the service and is not stamped.
struct SCPlaceFavoritesDC::Tally
{
    int requests = 0;
    int answers = 0;

    ZRDataItem::Ptr count(const ZRDataItem::Ptr &reply)
    {
        ++requests;
        if (reply)
            ++answers;
        return reply;
    }
};

bool SCPlaceFavoritesDC::performUpdateAll(const StopToken &stop)
{
    Tally tally;
    QStringList clubIds;
    if (!onMainWhileAlive(stop, [&] { clubIds = SCClubFavoritesDC::sharedInstanceOf().clubIds(); }))
        return false;
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    // The clubs' own records first, each handed to the clubs' list.
    for (const QString &clubId : clubIds) {
        const ZRDataItem::Ptr reply = tally.count(server.getListOfClubsByID(clubId, kRefreshModule));
        if (reply && !onMainWhileAlive(stop, [&] {
                for (const ZRDataItem::Ptr &club : reply->children())
                    SCClubFavoritesDC::sharedInstanceOf().updateClubData(club);
            }))
            return false;
    }
    for (const QString &clubId : clubIds) {
        if (stop.stopRequested())
            return false;
        if (!DirectoryRecords::isValidId(clubId)) {
            Console::warning(lcDirectory,
                QStringLiteral("Refresh skips a club with an id that is not a plain number: '%1'")
                    .arg(clubId));
            continue;
        }
        refreshClub(clubId, stop, tally);
    }
    // What the refresh put in the list reaches the file with it, once.
    bool saved = false;
    if (!onMainWhileAlive(stop, [&] {
            saved = save();
            notifyConsumer();
        }))
        return false;
    if (!saved) {
        Console::warning(
            lcDirectory, QStringLiteral("Refresh of the favourites not recorded: the list could not be saved"));
        return false;
    }
    if (tally.requests > 0 && tally.answers == 0) {
        Console::log(
            QStringLiteral("Refresh of the favourites reached no service: it is tried again next time"));
        return false;
    }
    return onMainWhileAlive(
        stop, [] { ZRSettings::sharedInstanceOf()->addDateProperty(kLastServerSync, Clock::now()); });
}

void SCPlaceFavoritesDC::refreshClub(const QString &clubId, const StopToken &stop, Tally &tally)
{
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    const ZRDataItem::Ptr clubReply = tally.count(server.getListOfClubsByID(clubId, kRefreshModule));
    const ZRDataItem::Ptr courses = tally.count(server.getCoursesForClub(clubId, kRefreshModule));

    // A failed or empty courses reply (or one without a usable id) says
    // nothing about the courses: the favourite keeps the ids it has.
    QString childIds = DirectoryRecords::joinedIds(courses);
    if (childIds.isEmpty() && !onMainWhileAlive(stop, [&] {
            childIds = SCClubFavoritesDC::sharedInstanceOf().getClubData(clubId)->stringProperty(kChildIds);
        }))
        return; // the store or the app is going away
    const QString clubFile = DirectoryRecords::clubFileName(clubId);
    // Only a record of the club asked for may become its file.
    ZRDataItem::Ptr club = hasRecords(clubReply) ? clubReply->childrenAtIndex(0) : nullptr;
    if (club && club->stringProperty(kId) != clubId) {
        Console::warning(lcDirectory,
            QStringLiteral("Refresh ignores a reply for club '%1' that names club '%2'")
                .arg(clubId, club->stringProperty(kId)));
        club.reset();
    }
    // A change of the club reaches both its stored record and its favourite.
    const auto changeClub = [&](const std::function<void(const ZRDataItem::Ptr &)> &change) {
        if (stop.stopRequested())
            return false;
        if (club) {
            change(club);
            DirectoryRecords::saveRecord(club, clubFile);
        }
        return onMainWhileAlive(stop, [&] {
            SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
            const ZRDataItem::Ptr favourite = clubs.getClubData(clubId);
            change(favourite);
            clubs.updateClubData(favourite);
        });
    };
    if (!changeClub([&](const ZRDataItem::Ptr &item) { item->addStringProperty(kChildIds, childIds); }))
        return;

    // The courses to keep: plain ids only, and no more than the setting
    // allows, so that one reply can't fan out into thousands of requests.
    const int cap = std::max(0, AppConfig::shared().intValue(DirectorySettings::kMaxCoursesPerClub));
    ZRDataItem::List kept;
    const ZRDataItem::List listed = hasRecords(courses) ? courses->children() : ZRDataItem::List();
    for (const ZRDataItem::Ptr &course : listed) {
        const QString courseId = course->stringProperty(kId);
        if (!DirectoryRecords::isValidId(courseId)) {
            Console::warning(lcDirectory, QStringLiteral("Refresh skips a course with an id that is not a plain number: '%1'")
                             .arg(courseId));
            continue;
        }
        if (int(kept.size()) >= cap) {
            Console::warning(lcDirectory, QStringLiteral("Refresh keeps the first %1 of the %2 courses of club '%3'")
                             .arg(cap)
                             .arg(listed.size())
                             .arg(clubId));
            break;
        }
        course->addStringProperty(kClubId, clubId);
        kept.push_back(course);
    }
    // Into the list in one step; saved once at the end of the refresh.
    if (!kept.empty() && !onMainWhileAlive(stop, [&] {
            std::lock_guard lock(data()->lock());
            for (const ZRDataItem::Ptr &course : kept)
                replaceEntryWithId(course);
            if (data()->integerProperty(kSortOrder) != 1)
                data()->sortChildrenBy(kName, 0);
        }))
        return;
    for (const ZRDataItem::Ptr &course : kept) {
        if (stop.stopRequested())
            return;
        writeCourseFiles(course->stringProperty(kId), stop, tally);
    }

    changeClub([](const ZRDataItem::Ptr &item) { item->addBooleanProperty(kIsIncompleteDownload, false); });
}

void SCPlaceFavoritesDC::writeCourseFiles(const QString &courseId, const StopToken &stop, Tally &tally)
{
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    const ZRDataItem::Ptr scorecard = tally.count(server.getScorecardForCourse(courseId));
    if (hasRecords(scorecard) && !stop.stopRequested())
        DirectoryRecords::saveRecord(scorecard, DirectoryRecords::scorecardFileName(courseId));
    const ZRDataItem::Ptr gps = tally.count(server.getGPSForCourse(courseId));
    if (hasRecords(gps) && !stop.stopRequested())
        DirectoryRecords::saveRecord(gps, DirectoryRecords::xdataFileName(courseId));
}

void SCPlaceFavoritesDC::sendSyncConfirmed()
{
    m_updating = false;
    NotificationCenter::defaultCenter().post(kServerSyncDoneNotification);
}
