/*
 * Stores a club chosen from a list. clubFileOf() refuses an id that is not a plain number.
 * coursesOf() asks the web service for the courses and tags each course with the club id.
 * download() writes the logo, then the club file with "childIds", then the favourite.
 * downloadFavouriteFirst() adds the favourite and writes the file before asking for the courses.
 * The favourite is added through MainQueue::sync on the main thread.
 */
#include "ClubDownloader.h"

#include "AtomicFile.h"
#include "ClubPictures.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "FileFailure.h"
#include "MainQueue.h"
#include "SCClubFavoritesDC.h"
#include "ServerRequest.h"

#include <QDir>
#include <QFileInfo>

using namespace DirectoryKeys;

namespace {

// The club's file name, or an empty text (logged) for an id that is not a
// plain number.
QString clubFileOf(const ZRDataItem::Ptr &club)
{
    // A null club gives an empty name without a log line. Only a present club with a bad id is
    // logged.
    const QString clubFile = club ? DirectoryRecords::clubFileName(club->stringProperty(kId)) : QString();
    if (club && clubFile.isEmpty())
        Console::log(QStringLiteral("Club download refused: the club's id is not a plain number"));
    return clubFile;
}

// The club's courses, each marked with the club's id; none when stopped.
ZRDataItem::Ptr coursesOf(const QString &clubId, int module, const StopToken &stop)
{
    const ZRDataItem::Ptr courses = ServerRequest::sharedInstanceOf().getCoursesForClub(clubId, module, stop);
    // A reply that arrives after a stop is dropped, and its courses are not tagged.
    if (stop.stopRequested())
        return nullptr;
    if (courses) {
        for (const ZRDataItem::Ptr &course : courses->children())
            course->addStringProperty(kClubId, clubId);
    }
    return courses;
}

} // namespace

void ClubDownloader::writeLogo(const QString &clubId, const QByteArray &bytes)
{
    const QString path = DirectoryRecords::thumbnailPath(clubId);
    if (path.isEmpty() || bytes.isEmpty())
        return;
    // The data directory is created first, so the atomic write has a folder to write into.
    QDir().mkpath(QFileInfo(path).absolutePath());
    AtomicFile::write(path, bytes); // reports a failure
}

ZRDataItem::Ptr ClubDownloader::download(const ZRDataItem::Ptr &club, int module, const StopToken &stop)
{
    const QString clubFile = clubFileOf(club);
    if (clubFile.isEmpty())
        return nullptr;
    const QString clubId = club->stringProperty(kId);
    writeLogo(clubId, ClubPictures::pictureBytes(club));

    const ZRDataItem::Ptr courses = coursesOf(clubId, module, stop);
    // After a stop the club file and the favourite are skipped, but the logo may already be
    // written.
    if (stop.stopRequested())
        return nullptr;
    const QString childIds = DirectoryRecords::joinedIds(courses);
    // When no ids are joined, the record keeps whatever "childIds" it already held.
    if (!childIds.isEmpty())
        club->addStringProperty(kChildIds, childIds);
    DirectoryRecords::saveRecord(club, clubFile);
    // The lambda captures by reference, which holds only because sync waits for the main thread to
    // finish.
    MainQueue::sync([&] { SCClubFavoritesDC::sharedInstanceOf().addRecord(club); });
    return courses;
}

ZRDataItem::Ptr ClubDownloader::downloadFavouriteFirst(
    const ZRDataItem::Ptr &club, int module, const StopToken &stop)
{
    const QString clubFile = clubFileOf(club);
    // The stop token is checked here before any write. Once past this point, the favourite and the
    // file are written even if a stop follows, and only the course request still sees the token.
    if (clubFile.isEmpty() || stop.stopRequested())
        return nullptr;
    MainQueue::sync([&] { SCClubFavoritesDC::sharedInstanceOf().addRecord(club); });
    DirectoryRecords::saveRecord(club, clubFile);
    return coursesOf(club->stringProperty(kId), module, stop);
}
