/*
 * Reconciles one class of the user's favourites between the local list and the backend's copies,
 * which are read once for the pass. settleRecords first rewrites the stored list, then lookAt
 * derives the key sets (listed, held, deleted here, sent and unlisted, adoptable) from the list as
 * it now is. settleDeletions relies on those sets, so it must come after settleRecords. It removes
 * backend copies and shrinks m_onBackend as each one goes, and isOnBackend and later deletions see
 * that. adoptable and created share m_adoptable, so a copy created during the pass is reused by
 * later records of its key.
 */
#include "FavouritesOnBackend.h"

#include "SyncBackend.h"
#include "SyncObjects.h"

using namespace SyncLists;

namespace {

// A backend id: "0" reads as one too.
bool holdsCopy(const QString &objectId)
{
    // The marker of a record not yet sent is ruled out explicitly, rather than relying on the id
    // check to reject it.
    return objectId != kNotOnBackend && SyncObjects::isObjectId(objectId);
}

} // namespace

// m_onBackend is filled from m_copies after the move; this works only because m_copies is declared
// before m_onBackend, which fixes the order the members are initialised in.
FavouritesOnBackend::FavouritesOnBackend(SyncLists::List list, const QString &className,
    FavouriteCopies copies, const QString &sentNotesFile, KeyOfRecord keyOf)
    : m_list(list)
    , m_className(className)
    , m_copies(std::move(copies))
    , m_sent(sentNotesFile)
    , m_keyOf(std::move(keyOf))
    , m_onBackend(m_copies.ids())
{ }

ZRDataItem::Ptr FavouritesOnBackend::settleRecords(int *removed)
{
    ZRDataItem::Ptr settled;
    bool changed = false;
    const bool saved = edit(m_list, [&](const ZRDataItem::Ptr &stored) {
        settled = stored;
        QHash<QString, ZRDataItem::Ptr> listedByKey;
        QSet<QString> listedKeys;
        // Each record is first pointed at the copy that stays, so the grouping below and the
        // listed keys use the kept id, not a further copy.
        for (const ZRDataItem::Ptr &record : stored->children()) {
            if (record->booleanProperty(kIsDeleted))
                continue;
            const QString key = m_keyOf(record);
            const QString objectId = record->stringProperty(kObjectId);
            if (holdsCopy(objectId)) {
                const QString kept = m_copies.standsFor(objectId, key);
                if (!kept.isEmpty() && kept != objectId) {
                    record->addStringProperty(kObjectId, kept);
                    changed = true;
                }
            }
            // A record without a key is known by its id alone.
            if (key.isEmpty())
                continue;
            const ZRDataItem::Ptr first = listedByKey.value(key);
            if (!first) {
                listedByKey.insert(key, record);
                listedKeys << key;
                if (m_copies.isListed(record->stringProperty(kObjectId)))
                    listedKeys << m_copies.keyOf(record->stringProperty(kObjectId));
                continue;
            }
            // Both copies came down before: one record stays.
            const bool keepThis = record->booleanProperty(kIsEdited) && !first->booleanProperty(kIsEdited);
            stored->removeChild(keepThis ? first : record);
            if (keepThis)
                listedByKey.insert(key, record);
            ++*removed;
            changed = true;
        }
        // The user deleted one of two records of a favourite: the other
        // keeps it.
        for (const ZRDataItem::Ptr &record : stored->children()) {
            if (!record->booleanProperty(kIsDeleted))
                continue;
            const QString objectId = record->stringProperty(kObjectId);
            if (listedKeys.contains(m_keyOf(record))
                || (m_copies.isListed(objectId) && listedKeys.contains(m_copies.keyOf(objectId)))) {
                stored->removeChild(record);
                ++*removed;
                changed = true;
            }
        }
        return changed;
    });
    // Unsaved (logged), the list stays as the file has it.
    if (!settled || (changed && !saved))
        settled = read(m_list);
    // lookAt must see the settled list, because the sets it builds decide what settleDeletions
    // deletes.
    lookAt(settled);
    return settled;
}

void FavouritesOnBackend::lookAt(const ZRDataItem::Ptr &local)
{
    for (const ZRDataItem::Ptr &record : local->children()) {
        const QString key = m_keyOf(record);
        const QString objectId = record->stringProperty(kObjectId);
        m_everyKey.insert(key);
        // A record whose id the backend did not list, including one not yet sent, marks its key as
        // unlinked, and a sent note for that key then stays.
        if (!m_copies.isListed(objectId))
            m_unlinkedKeys.insert(key);
        if (record->booleanProperty(kIsDeleted))
            continue;
        m_listedKeys.insert(key);
        if (holdsCopy(objectId)) {
            m_held.insert(objectId);
            if (m_copies.isListed(objectId))
                m_listedKeys.insert(m_copies.keyOf(objectId));
        }
    }
    // A key counts as deleted here only if no listed record still has it, so a favourite kept by
    // another record is never deleted from the backend.
    const auto deletedHere = [&](const QString &key) {
        if (!m_listedKeys.contains(key))
            m_deletedKeys.insert(key);
    };
    for (const ZRDataItem::Ptr &record : local->children()) {
        const QString objectId = record->stringProperty(kObjectId);
        if (record->booleanProperty(kIsDeleted) && holdsCopy(objectId))
            deletedHere(m_copies.isListed(objectId) ? m_copies.keyOf(objectId) : m_keyOf(record));
    }
    for (const QString &objectId : SyncLists::deletedHere(m_list)) {
        if (m_copies.isListed(objectId))
            deletedHere(m_copies.keyOf(objectId));
    }
    // A note whose key, and whose listed-as key when one is given, appear on no record, deleted or
    // not, is for a record gone before its id was noted.
    for (const SentNotes::Note &note : m_sent.all()) {
        if (!m_everyKey.contains(note.key)
            && (note.listedAs.isEmpty() || !m_everyKey.contains(note.listedAs)))
            m_sentAndUnlisted.insert(note.key);
    }
    // Favourites deleted here or sent and unlisted are not adoptable, so no record re-links a copy
    // that is about to go.
    m_adoptable = m_copies.kept();
    for (const QString &key : std::as_const(m_deletedKeys))
        m_adoptable.remove(key);
    for (const QString &key : std::as_const(m_sentAndUnlisted))
        m_adoptable.remove(key);
}

bool FavouritesOnBackend::settleDeletions(SyncBackend &backend)
{
    bool allDeleted = true;
    for (const QString &key : std::as_const(m_deletedKeys))
        allDeleted = deleteFavourite(backend, key) && allDeleted;
    for (const QString &objectId : m_copies.extraCopies()) {
        if (isOnBackend(objectId) && !m_held.count(objectId))
            allDeleted = deleteCopy(backend, objectId) && allDeleted;
    }
    // An id remembered as deleted whose favourite a record still lists: the
    // copy stays for that record.
    allDeleted = settleDeleted(m_list, m_onBackend, [&](const QString &objectId) {
        // True lets the remembered id be forgotten: the copy is held, its favourite is still
        // listed, or it was just removed.
        return m_held.count(objectId) || m_listedKeys.contains(m_copies.keyOf(objectId))
            || deleteCopy(backend, objectId);
    }) && allDeleted;

    // A note stays while its record waits for the id of what was made.
    QStringList settled;
    for (const SentNotes::Note &note : m_sent.all()) {
        if (m_sentAndUnlisted.contains(note.key)) {
            if (deleteFavourite(backend, note.key))
                settled << note.key;
            else
                allDeleted = false;
        } else if (!m_unlinkedKeys.contains(note.key)
            && (note.listedAs.isEmpty() || !m_unlinkedKeys.contains(note.listedAs))) {
            settled << note.key;
        }
    }
    return m_sent.forget(settled) && allDeleted;
}

bool FavouritesOnBackend::deleteFavourite(SyncBackend &backend, const QString &key)
{
    bool allDeleted = true;
    for (const QString &objectId : m_copies.copiesOf(key)) {
        if (isOnBackend(objectId) && !m_held.count(objectId))
            allDeleted = deleteCopy(backend, objectId) && allDeleted;
    }
    return allDeleted;
}

bool FavouritesOnBackend::deleteCopy(SyncBackend &backend, const QString &objectId)
{
    if (!SyncBackend::isGone(backend.remove(m_className, objectId)))
        return false;
    // Erasing the id makes later isOnBackend checks false, so no other deletion in this pass asks
    // the backend for this copy again.
    m_onBackend.erase(objectId);
    return true;
}
