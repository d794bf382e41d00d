#pragma once

#include "SCLocationSource.h"
#include "ZRDataItem.h"

#include <QString>

// The distances from a fix to the green of one hole as the watch gets them:
// text in the user's unit ("%.0f"; yards when "unitSetting" is "Yard",
// else metres), "---" for a point the hole's GPS item lacks. Stateless: any
// thread.
class SCWatchDistances
{
public:
    struct Texts
    {
        QString front;
        QString center;
        QString back;
    };

    // Great-circle distance on a sphere of the Earth's mean radius (the
    // reference the app's distances are checked against), in metres.
    static double metres(double latitude1, double longitude1, double latitude2, double longitude2);
    static Texts texts(const ZRDataItem::Ptr &gpsItem, const SCLocationSource::Fix &fix, bool yards);
    // "NA" for all three: a hole without GPS data or after the last hole in
    // play.
    static Texts notAvailable();
    static bool userUnitIsYard();
};
