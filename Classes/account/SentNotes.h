#pragma once

#include "ZRDataItem.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

// The favourites a pass sets out to create on the backend, noted in a file
// of their own before the first creation goes. The id of a favourite created
// reaches its list only later (with a batch, or never when the answer is
// lost); until then the note tells a later pass that the backend may hold a
// copy made here: the upload pass adopts it while the record is listed and
// deletes it when the record left the list meanwhile (the user deleted it
// before its id was noted), and the download never takes it for a favourite
// of another device.
// Threads: any; one change of the file at a time.
class SentNotes
{
public:
    struct Note
    {
        // What finds the favourite's copies on the backend: a player's name,
        // a club's backend id.
        QString key;
        // What its record in the list carries when it is not the key: a
        // club's directory id before it was linked.
        QString listedAs;
    };

    // The notes in the file `fileName` of the data folder.
    explicit SentNotes(const QString &fileName);

    // Adds the notes not there yet. False when the file could not be saved
    // (the record layer logged it).
    bool add(const std::vector<Note> &notes);
    std::vector<Note> all() const;
    bool isEmpty() const { return all().empty(); }
    // Forgets the notes of those keys. False when the file could not be saved.
    bool forget(const QStringList &keys);

private:
    static std::mutex &fileMutex();
    ZRDataItem::Ptr file() const;

    QString m_fileName;
};
