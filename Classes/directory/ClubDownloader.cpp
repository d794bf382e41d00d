#include "ClubDownloader.h"

#include "ClubPictures.h"
#include "Console.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "FileFailure.h"
#include "MainQueue.h"
#include "SCClubFavoritesDC.h"
#include "ServerRequest.h"

#include <QSaveFile>

using namespace DirectoryKeys;

namespace {

void writeLogo(const QString &clubId, const QByteArray &bytes)
{
    const QString path = DirectoryRecords::thumbnailPath(clubId);
    if (path.isEmpty() || bytes.isEmpty())
        return;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        FileFailure::saveFailed(path, file.errorString());
}

} // namespace

ZRDataItem::Ptr ClubDownloader::download(const ZRDataItem::Ptr &club, int module, const StopToken &stop)
{
    if (!club)
        return nullptr;
    const QString clubId = club->stringProperty(kId);
    const QString clubFile = DirectoryRecords::clubFileName(clubId);
    if (clubFile.isEmpty()) {
        Console::log(QStringLiteral("Club download refused: the club's id is not a plain number"));
        return nullptr;
    }
    writeLogo(clubId, ClubPictures::pictureBytes(club));

    const ZRDataItem::Ptr courses = ServerRequest::sharedInstanceOf().getCoursesForClub(clubId, module, stop);
    if (stop.stopRequested())
        return nullptr;
    if (courses) {
        for (const ZRDataItem::Ptr &course : courses->children())
            course->addStringProperty(kClubId, clubId);
    }
    const QString childIds = DirectoryRecords::joinedIds(courses);
    if (!childIds.isEmpty())
        club->addStringProperty(kChildIds, childIds);
    DirectoryRecords::saveRecord(club, clubFile);
    MainQueue::sync([&] { SCClubFavoritesDC::sharedInstanceOf().addRecord(club); });
    return courses;
}
