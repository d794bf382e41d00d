#pragma once

#include "StopToken.h"
#include "ZRDataItem.h"

// The download of a club chosen from a list: the logo file (when the record
// already holds the picture), the club's courses from the web service, the
// club file "club-<id>" with "childIds", and the club among the favourite
// clubs. The course files follow in the course choice.
//
// download() runs on a worker thread; it adds the favourite on the main
// thread, waiting for it. A failed course request still saves the club and
// makes it a favourite, without "childIds".
class ClubDownloader
{
public:
    // The courses reply (each course with "$clubid$"), or none when the
    // request failed, the id is not a plain number or the work was stopped.
    static ZRDataItem::Ptr download(const ZRDataItem::Ptr &club, int module, const StopToken &stop);
    // The club preview's order: the club becomes a favourite and its file is
    // written first, then the courses are asked for; the file gets no
    // "childIds" and no logo is written here.
    // Writes the logo file Documents/data/thumbnail-<id>.jpg (replacing it
    // atomically); nothing for empty bytes or an id that is not a number.
    static void writeLogo(const QString &clubId, const QByteArray &bytes);
    static ZRDataItem::Ptr downloadFavouriteFirst(
        const ZRDataItem::Ptr &club, int module, const StopToken &stop);
};
