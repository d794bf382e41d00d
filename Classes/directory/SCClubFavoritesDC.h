#pragma once

#include "SCListStore.h"

#include <QString>
#include <QStringList>

// The favourite (downloaded) clubs, file "favoredClubs": no two with the
// same "id", sorted by "full_official_name" unless the user ordered them;
// clubs marked "isDeleted" are left out when the list is loaded. Deleting a
// club deletes its favourite courses with their files.
//
// Threads: any thread may use the list (its record guards itself).
// getUpdatesOfClub() and performUpdateAll() run their requests on the
// calling worker thread and hand each change to the main thread, waiting for
// it, so that the list of clubs changes only there.
class SCClubFavoritesDC : public SCListStore
{
public:
    SCClubFavoritesDC();

    static SCClubFavoritesDC &sharedInstanceOf();

    // Reads the file and leaves out the clubs marked deleted.
    void load() override;

    // A new club goes first, then the list is sorted unless the user
    // ordered it; NO when the id is listed.
    bool addRecord(const ZRDataItem::Ptr &club) override;
    // Removes the club's favourite courses (and their files), then the club;
    // NO when it was not listed or the file could not be written.
    bool deleteRecord(const ZRDataItem::Ptr &club) override;
    bool hasSameId(const ZRDataItem::Ptr &club) const;

    // The stored club with that id, or a new empty record.
    ZRDataItem::Ptr getClubData(const QString &clubId) const;
    // Replaces the stored club of the same id in place and saves; nothing
    // when no club has that id.
    void updateClubData(const ZRDataItem::Ptr &club);

    // Worker thread: fetches the club and hands each record of the reply to
    // updateClubData() on the main thread.
    void getUpdatesOfClub(const QString &clubId);
    // Worker thread: getUpdatesOfClub() for every favourite, in order.
    void performUpdateAll();

    // The ids of the favourites, in order (any thread; read on the main
    // thread).
    QStringList clubIds() const;
};
