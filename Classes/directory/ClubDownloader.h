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
};
