#include "SCPlaceFavoritesDC.h"

#include "Clock.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "MainQueue.h"
#include "NotificationCenter.h"
#include "SCClubFavoritesDC.h"
#include "ServerRequest.h"
#include "SharedInstance.h"
#include "ZRNetworkUtility.h"
#include "ZRSettings.h"

#include "ZRFileUtility.h"

#include <QThread>

#include <cstdlib>
#include <functional>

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
    // The worker may be waiting for the main thread, which is this one.
    m_cancelled = true;
    std::lock_guard lock(m_threadMutex);
    if (!m_thread.joinable())
        return;
    while (!m_threadDone) {
        MainQueue::drain();
        QThread::msleep(1);
    }
    m_thread.join();
}

SCPlaceFavoritesDC &SCPlaceFavoritesDC::sharedInstanceOf()
{
    static SharedInstance<SCPlaceFavoritesDC> shared;
    return shared.get([] {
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
    std::lock_guard lock(m_threadMutex);
    if (m_updating.exchange(true))
        return; // the running refresh's notification answers this call too
    if (m_thread.joinable())
        m_thread.join();
    m_cancelled = false;
    m_threadDone = false;
    m_thread = std::thread([this] {
        performUpdateAll();
        MainQueue::async([this] { sendSyncConfirmed(); });
        m_threadDone = true;
    });
}

void SCPlaceFavoritesDC::performUpdateAll()
{
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    clubs.performUpdateAll();
    for (const QString &clubId : clubs.clubIds()) {
        if (m_cancelled)
            return;
        if (!DirectoryRecords::isValidId(clubId)) {
            Console::warning(lcDirectory,
                QStringLiteral("Refresh skips a club with an id that is not a plain number: '%1'")
                    .arg(clubId));
            continue;
        }
        refreshClub(clubId);
    }
    // What the refresh put in the list reaches the file with it.
    if (!MainQueue::sync([this] { save(); }))
        return;
    ZRSettings::sharedInstanceOf()->addDateProperty(kLastServerSync, Clock::now());
}

void SCPlaceFavoritesDC::refreshClub(const QString &clubId)
{
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    SCClubFavoritesDC &clubs = SCClubFavoritesDC::sharedInstanceOf();
    const ZRDataItem::Ptr clubReply = server.getListOfClubsByID(clubId, kRefreshModule);
    const ZRDataItem::Ptr courses = server.getCoursesForClub(clubId, kRefreshModule);

    // A failed or empty courses reply (or one without a usable id) says
    // nothing about the courses: the favourite keeps the ids it has.
    QString childIds = DirectoryRecords::joinedIds(courses);
    if (childIds.isEmpty()
        && !MainQueue::sync([&] { childIds = clubs.getClubData(clubId)->stringProperty(kChildIds); }))
        return; // the app is going away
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
        if (club) {
            change(club);
            DirectoryRecords::saveRecord(club, clubFile);
        }
        MainQueue::sync([&] {
            const ZRDataItem::Ptr favourite = clubs.getClubData(clubId);
            change(favourite);
            clubs.updateClubData(favourite);
        });
    };
    changeClub([&](const ZRDataItem::Ptr &item) { item->addStringProperty(kChildIds, childIds); });

    if (hasRecords(courses)) {
        for (const ZRDataItem::Ptr &course : courses->children()) {
            if (m_cancelled)
                return;
            const QString courseId = course->stringProperty(kId);
            if (!DirectoryRecords::isValidId(courseId)) {
                Console::warning(lcDirectory,
                    QStringLiteral("Refresh skips a course with an id that is not a plain number: '%1'")
                        .arg(courseId));
                continue;
            }
            course->addStringProperty(kClubId, clubId);
            if (!MainQueue::sync([&] {
                    if (hasSameId(course))
                        replaceEntryWithId(course);
                    else
                        addRecord(course);
                }))
                return;
            writeCourseFiles(courseId);
        }
    }

    changeClub([](const ZRDataItem::Ptr &item) { item->addBooleanProperty(kIsIncompleteDownload, false); });
}

void SCPlaceFavoritesDC::writeCourseFiles(const QString &courseId)
{
    const ServerRequest &server = ServerRequest::sharedInstanceOf();
    const ZRDataItem::Ptr scorecard = server.getScorecardForCourse(courseId);
    if (hasRecords(scorecard))
        DirectoryRecords::saveRecord(scorecard, DirectoryRecords::scorecardFileName(courseId));
    const ZRDataItem::Ptr gps = server.getGPSForCourse(courseId);
    if (hasRecords(gps))
        DirectoryRecords::saveRecord(gps, DirectoryRecords::xdataFileName(courseId));
}

void SCPlaceFavoritesDC::sendSyncConfirmed()
{
    m_updating = false;
    NotificationCenter::defaultCenter().post(kServerSyncDoneNotification);
}
