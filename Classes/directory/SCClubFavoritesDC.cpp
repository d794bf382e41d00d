/*
 * Keeps the favourite clubs as a list store keyed by id and persisted under favoredClubs, created
 * and loaded once through sharedInstanceOf. Adding rejects a club whose id is already stored, and
 * deleting a club also deletes the favourite courses with that club id. performUpdateAll reads the
 * ids and applies each server reply on the main thread through MainQueue::sync, while the server
 * requests run on the calling thread.
 */
#include "SCClubFavoritesDC.h"

#include "DirectoryKeys.h"
#include "MainQueue.h"
#include "SCPlaceFavoritesDC.h"
#include "ServerRequest.h"
#include "SharedInstance.h"

using namespace DirectoryKeys;

namespace {

constexpr int kRefreshModule = 1;

// Runs on the main thread, waiting when called from another one.
void onMain(const MainQueue::Task &task)
{
    MainQueue::sync(task);
}

} // namespace

SCClubFavoritesDC::SCClubFavoritesDC()
    : SCListStore(kFavoredClubs, kId, true)
{ }

SCClubFavoritesDC &SCClubFavoritesDC::sharedInstanceOf()
{
    static SharedInstance<SCClubFavoritesDC> shared;
    return shared.get([] {
        auto store = std::make_unique<SCClubFavoritesDC>();
        // The store is loaded, with its filter applied, before it is handed out.
        store->load();
        return store;
    });
}

void SCClubFavoritesDC::load()
{
    SCListStore::load();
    applyFiltter();
}

bool SCClubFavoritesDC::hasSameId(const ZRDataItem::Ptr &club) const
{
    // A club with the same id as a stored one counts as a duplicate, even when it is a different
    // object.
    return club && data()->childrenWithProperty(kId, club->stringProperty(kId)) != nullptr;
}

bool SCClubFavoritesDC::addRecord(const ZRDataItem::Ptr &club)
{
    if (!club || hasSameId(club))
        return false;
    return insertRecord(club, kFullOfficialName, 0);
}

bool SCClubFavoritesDC::deleteRecord(const ZRDataItem::Ptr &club)
{
    // A null club counts as already deleted.
    if (!club)
        return true;
    const QString clubId = club->stringProperty(kId);
    SCPlaceFavoritesDC &places = SCPlaceFavoritesDC::sharedInstanceOf();
    // Courses of this club are first removed from the place favourites, matched by their club id.
    for (const ZRDataItem::Ptr &course : places.allRecords()->children()) {
        if (course->stringProperty(kClubId) == clubId)
            places.deleteRecord(course);
    }
    const ZRDataItem::Ptr stored = data()->childrenWithProperty(kId, clubId);
    // The stored entry with the same id is deleted when there is one, so a copy of the club passed
    // in still removes it.
    return SCListStore::deleteRecord(stored ? stored : club);
}

ZRDataItem::Ptr SCClubFavoritesDC::getClubData(const QString &clubId) const
{
    const ZRDataItem::Ptr stored = data()->childrenWithProperty(kId, clubId);
    // An unknown id gives a new empty item, never null.
    return stored ? stored : ZRDataItem::create();
}

void SCClubFavoritesDC::updateClubData(const ZRDataItem::Ptr &club)
{
    if (!club)
        return;
    const QString clubId = club->stringProperty(kId);
    {
        // The search and the swap happen under the data lock, and save() runs only after the lock
        // is released.
        std::lock_guard lock(data()->lock());
        const ZRDataItem::List list = data()->children();
        const auto found = std::find_if(list.begin(), list.end(),
            [&](const ZRDataItem::Ptr &stored) { return stored->stringProperty(kId) == clubId; });
        if (found == list.end())
            return;
        // The entry is replaced at the same index, so the list's order is kept. An id not in the
        // list is ignored and nothing is saved.
        if (*found != club) {
            const int index = int(found - list.begin());
            data()->removeChildAtIndex(index);
            data()->addChild(club, index);
        }
    }
    save();
}

void SCClubFavoritesDC::getUpdatesOfClub(const QString &clubId)
{
    const ZRDataItem::Ptr reply
        = ServerRequest::sharedInstanceOf().getListOfClubsByID(clubId, kRefreshModule);
    // A failed request gives null and leaves the favourites unchanged.
    if (!reply)
        return;
    for (const ZRDataItem::Ptr &club : reply->children())
        onMain([this, club] { updateClubData(club); });
}

void SCClubFavoritesDC::performUpdateAll()
{
    for (const QString &clubId : clubIds())
        getUpdatesOfClub(clubId);
}

QStringList SCClubFavoritesDC::clubIds() const
{
    QStringList ids;
    // The ids are collected on the main thread, the same thread that applies updates.
    onMain([&] {
        for (const ZRDataItem::Ptr &club : data()->children())
            ids.append(club->stringProperty(kId));
    });
    return ids;
}
