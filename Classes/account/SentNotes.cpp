/*
 * Keeps the notes as child records of one data item saved in the data folder, each with a "key"
 * and, when set, a "listedAs" property. Every read or change loads the whole file afresh under one
 * mutex for the process, so a read and its save are never interleaved with another instance's. A
 * file that does not load reads as an empty item.
 */
#include "SentNotes.h"

#include "ZRDataItem.h"
#include "ZRRecordKeys.h"

#include <QSet>

namespace {

const QString kKey = QStringLiteral("key");
const QString kListedAs = QStringLiteral("listedAs");

} // namespace

SentNotes::SentNotes(const QString &fileName)
    : m_fileName(fileName)
{ }

std::mutex &SentNotes::fileMutex()
{
    // The files are one for the process, whichever synchronisation writes them.
    static std::mutex mutex;
    return mutex;
}

ZRDataItem::Ptr SentNotes::file() const
{
    const ZRDataItem::Ptr notes = ZRDataItem::load(m_fileName, ZRRecordKeys::kDataFolder);
    // With no file yet, a fresh empty item is returned, so the first add starts the file.
    return notes ? notes : ZRDataItem::create();
}

bool SentNotes::add(const std::vector<Note> &notes)
{
    if (notes.empty())
        return true;
    std::lock_guard lock(fileMutex());
    const ZRDataItem::Ptr stored = file();
    QSet<QString> noted;
    for (const ZRDataItem::Ptr &entry : stored->children())
        noted.insert(entry->stringProperty(kKey));
    bool added = false;
    for (const Note &note : notes) {
        if (noted.contains(note.key))
            continue;
        noted.insert(note.key);
        const ZRDataItem::Ptr entry = ZRDataItem::create();
        entry->addStringProperty(kKey, note.key);
        // An empty listedAs is left out rather than stored as an empty property.
        if (!note.listedAs.isEmpty())
            entry->addStringProperty(kListedAs, note.listedAs);
        stored->addChild(entry);
        added = true;
    }
    // The file is written only when something was added; a call that adds nothing answers true
    // without saving.
    return !added || stored->save(m_fileName);
}

std::vector<SentNotes::Note> SentNotes::all() const
{
    std::lock_guard lock(fileMutex());
    std::vector<Note> notes;
    for (const ZRDataItem::Ptr &entry : file()->children())
        notes.push_back({ entry->stringProperty(kKey), entry->stringProperty(kListedAs) });
    return notes;
}

bool SentNotes::forget(const QStringList &keys)
{
    if (keys.isEmpty())
        return true;
    std::lock_guard lock(fileMutex());
    const ZRDataItem::Ptr stored = file();
    const QSet<QString> forgotten(keys.cbegin(), keys.cend());
    bool removed = false;
    for (const ZRDataItem::Ptr &entry : stored->children()) {
        // Every entry with a forgotten key is removed, so duplicates of a key go as well.
        if (forgotten.contains(entry->stringProperty(kKey))) {
            stored->removeChild(entry);
            removed = true;
        }
    }
    // As in add, nothing removed answers true without writing the file.
    return !removed || stored->save(m_fileName);
}
