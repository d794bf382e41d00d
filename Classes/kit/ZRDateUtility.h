#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

// Dates as the scorecard and its documents print them and back, in the
// layout of the interface language: every pattern and the locale
// ("123-Locale") come from the localisation tables, so each language decides
// its own layout. Patterns are written in the Unicode date-pattern letters
// the tables use; dates are shown in the device's time zone.
// Any thread.
class ZRDateUtility
{
public:
    // Now (Clock::now()) in the "124-DateFormat" pattern.
    static QString todayAsFormattedString();
    static QString dateAsFormattedString(const QDateTime &date);
    // The "125-TimeFormat" pattern.
    static QString timeAsFormattedString(const QDateTime &date);
    // Today's dates in "126-TodayDateFormat", one and two days back as the
    // texts "Yesterday" and "TwoDaysAgo", every other day (older or in the
    // future) in "127-OlderDateFormat". Days are calendar days.
    static QString specialDate(const QDateTime &date);
    // "yyyyMMdd" and nothing else; an invalid text gives an invalid date.
    static QDateTime parseISODate(const QString &text);
    // "yyyyMMddHHmm" followed by two digits of hundredths of a second (the
    // pattern's "SS" is the fraction field, not the seconds).
    static QString dateAsISOString(const QDateTime &date);

    // The current local moment, whatever date is given: kept so, because
    // callers only ever ask for "now".
    static ZRDateUtility date(const QDateTime &ignored);
    explicit ZRDateUtility(const QDateTime &ignored = QDateTime());

    int32_t year() const { return m_year; }
    int32_t month() const { return m_month; }
    int32_t day() const { return m_day; }
    int32_t hour() const { return m_hour; }
    int32_t minute() const { return m_minute; }
    int32_t second() const { return m_second; }

    // Unicode date-pattern letters (as in the tables) in Qt's format language.
    static QString qtPattern(const QString &unicodePattern);

private:
    int32_t m_year = 0;
    int32_t m_month = 0;
    int32_t m_day = 0;
    int32_t m_hour = 0;
    int32_t m_minute = 0;
    int32_t m_second = 0;
};
