#pragma once

#include "SCListStore.h"

#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

// The favourite (downloaded) courses, file "favoredPlaces": no two with the
// same "id", sorted by "name" unless the user ordered them. Deleting a
// course deletes its "scorecard-" and "xdata-" files.
//
// It also runs the refresh of everything downloaded: for each favourite
// club the club, its courses and each course's two files are fetched again
// on a worker thread. One refresh runs at a time; asking again while one
// runs joins it, and "ServerSyncDoneNotification" is posted once on the
// main thread when it ends, whatever its outcome.
//
// Threads: any thread may use the list (its record guards itself), but the
// refresh makes its changes on the main thread, waiting for them, so that a
// screen bound to the store is told there. updateAll() and autoUpdateAll()
// return at once; the refresh runs on a worker thread of its own.
class SCPlaceFavoritesDC : public SCListStore
{
public:
    SCPlaceFavoritesDC();
    ~SCPlaceFavoritesDC() override;

    // The one store, loaded when first asked for.
    static SCPlaceFavoritesDC &sharedInstanceOf();

    // NO, changing nothing, when a course with this id is listed (and NO
    // when the file could not be written).
    bool addRecord(const ZRDataItem::Ptr &course) override;
    // Removes the course (by id) with its two files; NO when it was not
    // listed or the file could not be written.
    bool deleteRecord(const ZRDataItem::Ptr &course) override;
    bool hasSameId(const ZRDataItem::Ptr &course) const;
    // Puts the course at the end in place of the one with its id, under the
    // list's lock; no save, no sort, nobody told.
    void replaceEntryWithId(const ZRDataItem::Ptr &course);

    // Starts the refresh on a worker thread, or joins the one running.
    void updateAll();
    // The refresh when on Wi-Fi and the last one is missing or more than a
    // day away from now (either way).
    void autoUpdateAll();
    bool isUpdating() const { return m_updating; }
    // The refresh itself, on the calling (worker) thread.
    void performUpdateAll();

private:
    void refreshClub(const QString &clubId);
    void writeCourseFiles(const QString &courseId);
    void sendSyncConfirmed();

    std::mutex m_threadMutex;
    std::thread m_thread;
    std::atomic<bool> m_updating { false };
    std::atomic<bool> m_cancelled { false };
    std::atomic<bool> m_threadDone { true };
};
