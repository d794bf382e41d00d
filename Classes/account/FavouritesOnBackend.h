#pragma once

#include "FavouriteCopies.h"
#include "SentNotes.h"
#include "SyncLists.h"
#include "ZRDataItem.h"

#include <QHash>
#include <QSet>
#include <QString>

#include <functional>
#include <set>

class SyncBackend;

// One pass's view of the user's favourites of one class: the backend's
// copies, read once, against the records of the list here. A favourite is
// known by its key (FavouriteCopies), so that one the backend holds is
// adopted, never made again, whoever made it and whether or not its id was
// noted here; a favourite the user deleted here goes with every copy of it,
// unless a record still lists it; the further copies of a favourite go; and
// so does what an earlier run made for a record that left the list before
// its id was noted (SentNotes).
// Threads: the pass's worker; the list's changes wait for the main thread.
class FavouritesOnBackend
{
public:
    // A record's key as the list has it.
    using KeyOfRecord = std::function<QString(const ZRDataItem::Ptr &record)>;

    FavouritesOnBackend(SyncLists::List list, const QString &className, FavouriteCopies copies,
        const QString &sentNotesFile, KeyOfRecord keyOf);

    // Makes the stored list's records stand for the copies that stay: a
    // record of a further copy, or of one gone whose key the backend still
    // holds, takes the copy that stays; of a favourite listed twice the
    // record with an edit still to go up stays; a record marked deleted of a
    // favourite still listed goes without a trace on the backend. Then takes
    // in the list. The list as it is now; `removed` counts the records that
    // went.
    ZRDataItem::Ptr settleRecords(int *removed);

    const FavouriteCopies &copies() const { return m_copies; }
    // The user deleted it here (a record marked deleted, an id the list
    // remembers) and no record lists it any more.
    bool isDeletedHere(const QString &key) const { return m_deletedKeys.contains(key); }
    // An earlier run made it for a record that has left the list since.
    bool isSentAndUnlisted(const QString &key) const { return m_sentAndUnlisted.contains(key); }
    // Still on the backend: listed when the pass read it, and not deleted by it.
    bool isOnBackend(const QString &objectId) const { return m_onBackend.count(objectId) > 0; }
    bool wasListed(const QString &objectId) const { return m_copies.isListed(objectId); }

    // Upload only. Deletes what the user deleted here, the further copies
    // and what was made for records gone; forgets the remembered ids and the
    // notes settled. False when something could not be deleted (tried
    // again next time) or a file not saved.
    bool settleDeletions(SyncBackend &backend);
    // The backend's copy of the favourite to adopt; empty when it has none.
    QString adoptable(const QString &key) const { return m_adoptable.value(key); }
    // Notes the favourites about to be created, before the first request.
    bool noteSending(const std::vector<SentNotes::Note> &notes) { return m_sent.add(notes); }
    // A favourite this pass created: the next record of that key adopts it.
    void created(const QString &key, const QString &objectId) { m_adoptable.insert(key, objectId); }

private:
    void lookAt(const ZRDataItem::Ptr &local);
    // Deletes every copy of the favourite that no listed record holds. True
    // when none is left.
    bool deleteFavourite(SyncBackend &backend, const QString &key);
    bool deleteCopy(SyncBackend &backend, const QString &objectId);

    SyncLists::List m_list;
    QString m_className;
    FavouriteCopies m_copies;
    SentNotes m_sent;
    KeyOfRecord m_keyOf;
    std::set<QString> m_onBackend;
    QHash<QString, QString> m_adoptable;
    // Of the records listed (not marked deleted): their keys and those of
    // the copies they hold, and the ids they hold.
    QSet<QString> m_listedKeys;
    std::set<QString> m_held;
    // The keys of every record, marked deleted or not, and of those that
    // hold no copy the backend listed.
    QSet<QString> m_everyKey;
    QSet<QString> m_unlinkedKeys;
    QSet<QString> m_deletedKeys;
    QSet<QString> m_sentAndUnlisted;
};
