#pragma once

#include "SCListStore.h"
#include "StopToken.h"

#include <QString>

#include <atomic>
#include <functional>

// The favourite (downloaded) courses, file "favoredPlaces": no two with the
// same "id", sorted by "name" unless the user ordered them. Deleting a
// course deletes its "scorecard-" and "xdata-" files.
//
// It also runs the refresh of everything downloaded: for each favourite
// club the club, its courses (at most "directory/max_courses_per_club") and
// each course's two files are fetched again on the application's executor.
// One refresh runs at a time; asking again while one runs joins it, and
// "ServerSyncDoneNotification" is posted once on the main thread when it
// ends, whatever its outcome. "lastServerSync" is stamped only when the
// refresh reached the service and its list was saved.
//
// Threads: any thread may use the list (its record guards itself), but the
// refresh makes its changes on the main thread, waiting for them, so that a
// screen bound to the store is told there; the store is destroyed on the
// main thread. updateAll() and autoUpdateAll() return at once. The worker
// touches the store only on the main thread and only while the store's
// token says it is alive, so destroying the store ends the refresh.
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

private:
    struct Tally;

    // The refresh itself, on a worker thread; true when it was stamped.
    bool performUpdateAll(const StopToken &stop);
    void refreshClub(const QString &clubId, const StopToken &stop, Tally &tally);
    void writeCourseFiles(const QString &courseId, const StopToken &stop, Tally &tally);
    // Runs `change` on the main thread while the store lives; false when it
    // did not run (the store or the app is going away).
    bool onMainWhileAlive(const StopToken &stop, const std::function<void()> &change);
    void sendSyncConfirmed();

    std::atomic<bool> m_updating { false };
    // Stops the refresh when the store goes away.
    StopSource m_work;
};
