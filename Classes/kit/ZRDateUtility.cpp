/*
 * Formats and parses dates for display. Each formatted string takes its pattern and locale from
 * the localization table, turns the table's Unicode-style pattern into Qt's with qtPattern, and
 * renders the time in local time.
 */
#include "ZRDateUtility.h"

#include "Clock.h"
#include "Localization.h"

#include <QLocale>

namespace {

// A pattern key without a text gives the empty pattern, not the key. (The
// two words of specialDate are looked up plainly: in English their texts
// are their keys.)
QString localized(const QString &key)
{
    const QString text = Localization::text(key);
    return text == key ? QString() : text;
}

QLocale tableLocale()
{
    const QString name = localized(QStringLiteral("123-Locale"));
    // Without a locale name in the table, formatting uses the C locale.
    return name.isEmpty() ? QLocale::c() : QLocale(name);
}

QString formatted(const QDateTime &date, const QString &patternKey)
{
    const QString pattern = localized(patternKey);
    // A missing pattern gives an empty string, not a default format.
    if (pattern.isEmpty())
        return QString();
    return tableLocale().toString(date.toLocalTime(), ZRDateUtility::qtPattern(pattern));
}

} // namespace

QString ZRDateUtility::qtPattern(const QString &unicodePattern)
{
    // Qt reads most letters alike (y, M, d, H, h, m, s, quotes); the day of
    // the week (E) and the half of the day (a) are spelt differently.
    QString out;
    out.reserve(unicodePattern.size());
    bool quoted = false;
    // A quote is copied and toggles a mode in which E and a pass through unchanged. Example: "EEE
    // h:mm a" becomes "ddd h:mm AP", and "EEEE" becomes "dddd".
    for (qsizetype i = 0; i < unicodePattern.size(); ++i) {
        const QChar c = unicodePattern.at(i);
        if (c == u'\'') {
            quoted = !quoted;
            out += c;
            continue;
        }
        if (quoted) {
            out += c;
            continue;
        }
        if (c == u'E') {
            qsizetype run = 1;
            while (i + run < unicodePattern.size() && unicodePattern.at(i + run) == u'E')
                ++run;
            out += run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
            i += run - 1;
        } else if (c == u'a') {
            out += QStringLiteral("AP");
        } else {
            out += c;
        }
    }
    return out;
}

QString ZRDateUtility::todayAsFormattedString()
{
    return dateAsFormattedString(Clock::now());
}

QString ZRDateUtility::dateAsFormattedString(const QDateTime &date)
{
    return formatted(date, QStringLiteral("124-DateFormat"));
}

QString ZRDateUtility::timeAsFormattedString(const QDateTime &date)
{
    return formatted(date, QStringLiteral("125-TimeFormat"));
}

QString ZRDateUtility::specialDate(const QDateTime &date)
{
    const QDate today = Clock::now().toLocalTime().date();
    // This counts calendar days in local time, not elapsed hours, so 23:59 on the previous evening
    // counts as 1. A future date gives a negative count and falls to the older format.
    const qint64 daysBack = date.toLocalTime().date().daysTo(today);
    if (daysBack == 0)
        return formatted(date, QStringLiteral("126-TodayDateFormat"));
    if (daysBack == 1)
        return Localization::text(QStringLiteral("Yesterday"));
    if (daysBack == 2)
        return Localization::text(QStringLiteral("TwoDaysAgo"));
    return formatted(date, QStringLiteral("127-OlderDateFormat"));
}

QDateTime ZRDateUtility::parseISODate(const QString &text)
{
    // Only exactly eight ASCII digits are accepted. QDate then rejects impossible days such as a
    // month 13, and a valid result is midnight local time.
    if (text.size() != 8)
        return QDateTime();
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            return QDateTime();
    }
    const QDate day = QDate::fromString(text, QStringLiteral("yyyyMMdd"));
    return day.isValid() ? QDateTime(day, QTime(0, 0), Qt::LocalTime) : QDateTime();
}

QString ZRDateUtility::dateAsISOString(const QDateTime &date)
{
    const QDateTime local = date.toLocalTime();
    // The final two digits are hundredths of a second, zero-padded: 987 ms gives "98" and 50 ms
    // gives "05", fourteen digits in all.
    const int hundredths = local.time().msec() / 10;
    return QLocale::c().toString(local, QStringLiteral("yyyyMMddHHmm"))
        + QStringLiteral("%1").arg(hundredths, 2, 10, QLatin1Char('0'));
}

ZRDateUtility ZRDateUtility::date(const QDateTime &ignored)
{
    return ZRDateUtility(ignored);
}

ZRDateUtility::ZRDateUtility(const QDateTime &)
{
    // The argument is ignored; the fields always hold the clock's current local time.
    const QDateTime now = Clock::now().toLocalTime();
    m_year = now.date().year();
    m_month = now.date().month();
    m_day = now.date().day();
    m_hour = now.time().hour();
    m_minute = now.time().minute();
    m_second = now.time().second();
}
