#pragma once

#include "RuleSearchIndex.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class BookItemTextIndex;

// Brings a content store's search index up to date on the application's
// executor, ahead of the first key press: building it takes seconds for a
// large store and indexing a new translation a good part of that, which no
// key press may wait for. Until a preparation is done, the search reads the
// index it finds (if still current) or every rule.
//
// A worker opens a connection of its own to the store file, builds or opens
// the index, indexes the translations under the stamp given, and then reads
// the list rows of every rule once, so that the first key press that shows
// many hits finds them in memory (takeRows).
//
// Threads: any thread.
class RuleSearchIndexBuilder
{
public:
    using Translator = RuleSearchIndex::Translator;

    // Asks for the index of the store file at storePath to be prepared on
    // a worker. With a translationStamp, the translations `translate` gives
    // are indexed under it; `translate` is then called on the worker, so it
    // must be callable on any thread. A request for a store that is being
    // prepared runs once more after the current preparation, unless it asks
    // for nothing new. A store whose preparation failed is not tried again
    // until its content or the stamp changes; one that was written while it
    // was read is prepared again at once.
    static void prepare(const QString &storePath, Translator translate = {}, QByteArray translationStamp = {});

    // Posted on the main thread after a preparation finished, with the
    // store's path as the object: a screen that searches opens the newer
    // index then, not at the next key press.
    static inline const QString kPreparedNotification = QStringLiteral("RuleSearchIndexPrepared");

    // The number of preparations that finished; a reader holding an index
    // opens it again when this moved, to see the newer file.
    static quint64 generation();

    // True while a preparation of the store is queued or running.
    static bool isPreparing(const QString &storePath);

    // The rows a worker read from the index at indexPath built from the
    // store content `identity`, handed over once; null when there are none
    // for that content.
    static std::shared_ptr<BookItemTextIndex> takeRows(const QString &indexPath, const QByteArray &identity);
};
