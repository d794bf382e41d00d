#pragma once

#include "StopToken.h"
#include "ZRDataItem.h"

#include <QString>
#include <QStringList>

// The course files of one club's course choice: whether each course's
// tee-and-hole file ("scorecard-<id>") and GPS file ("xdata-<id>") are on
// the device, the split into 18-hole and 9-hole courses, and the downloads
// that fetch the files.
//
// The pure functions may run on any thread. The downloads run on a worker
// thread (they block it for every request); they change the favourite
// stores on the main thread, waiting for it, and give up once `stop` reads
// true or the main queue has shut down. A failed request writes nothing, so
// the course keeps its earlier files.
class CourseFilesService
{
public:
    struct Groups
    {
        ZRDataItem::List with18Holes;
        ZRDataItem::List with9Holes;
    };

    // The presence rule for the course of `courses` with that id:
    //   gps_active 1, scorecard_active 1: both files;
    //   gps_active 1, scorecard_active 0: the GPS file;
    //   gps_active 0, scorecard_active 1: the tee-and-hole file;
    //   anything else: none.
    // A course that is not in `courses` counts as present.
    static bool isDataFileDownloaded(const ZRDataItem::Ptr &courses, const QString &courseId);
    // The rule holds for every id of the comma-separated list.
    static bool isAllChildsDownloaded(const ZRDataItem::Ptr &courses, const QString &childIds);
    // Holes of the tee whose "meter" is not empty; 0 without a tee.
    static int holesInPlay(const ZRDataItem::Ptr &tee);
    // Holes listed in the course's stored GPS file; 0 without one.
    static int gpsHoles(const QString &courseId);
    // Numbers the courses ("Index" = position) and puts each into the
    // 9-hole group when the first tee of its stored tee-and-hole file has
    // exactly 9 holes in play, else into the 18-hole group. A course without
    // that file (one that offers GPS only) is counted by the holes of its
    // GPS file instead, and goes to the 18-hole group without either. The
    // groups hold the records of `courses`.
    static Groups groupCourses(const ZRDataItem::Ptr &courses);

    // What a download left: whether the club is complete, and the courses
    // whose files are missing or could not be saved (shown red).
    struct Outcome
    {
        bool complete = false;
        QStringList failedCourses;
    };

    // The course's two files, each saved only when its request gave records;
    // false when a file that arrived could not be saved.
    static bool writeCourseFiles(const QString &courseId, const StopToken &stop);
    // The full download: every course becomes a favourite course and gets
    // its two files; only when every course has its files on the device are
    // the club file and the favourite club marked complete
    // ("isIncompleteDownload" NO). Without a course list nothing is complete.
    static Outcome downloadPlaces(const ZRDataItem::Ptr &courses, const StopToken &stop);
    // A favourite club with missing files: fetches the club's courses again
    // (module of the caller), replaces or adds each in `courses` (a new one
    // also among the favourite courses, and `courses` is then sorted by
    // name), fetches every course's files and marks the club complete when
    // all arrived and were saved. A failed course list request changes
    // nothing and leaves the club incomplete.
    static Outcome performInCompleteDownload(
        const ZRDataItem::Ptr &club, const ZRDataItem::Ptr &courses, int module, const StopToken &stop);

private:
    static void noteCourse(Outcome &outcome, const ZRDataItem::Ptr &courses, const QString &courseId, bool saved);
    // Marks the stored club file and the favourite club as complete; false
    // when the club file is missing or could not be saved.
    static bool markClubComplete(const QString &clubId, const ZRDataItem::Ptr &club);
};
