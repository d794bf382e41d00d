#pragma once

#include <QDateTime>
#include <QString>

// Dates as the scorecard and its documents print them, in the layout of the
// interface language: the pattern "124-DateFormat" with the locale
// "123-Locale" from the localisation tables, in the device's time zone.
// Any thread.
class ZRDateUtility
{
public:
    // Now (Clock::now()) in the "124-DateFormat" pattern.
    static QString todayAsFormattedString();
    static QString dateAsFormattedString(const QDateTime &date);
};
