/*
 * Tests ZRDateUtility's formatting, relative-day text, eight-digit parsing and instance fields
 * against a fixed clock, a Berlin time zone and an overlay of localization patterns. SetUp saves
 * TZ, switches it to Europe/Berlin, installs kTable as the overlay and makes a ManualClock at
 * 10:30 local on 18 March 2026 the current clock. TearDown undoes all three. Tests that need other
 * inputs move the time through m_clock or replace the overlay.
 */
#include "ZRDateUtility.h"

#include "Clock.h"
#include "Localization.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <memory>

namespace {

// Patterns chosen so that every field shows, and words that tell the
// branches of specialDate apart.
const QHash<QString, QString> kTable = {
    { QStringLiteral("123-Locale"), QStringLiteral("en_GB") },
    { QStringLiteral("124-DateFormat"), QStringLiteral("dd/MM/yyyy") },
    { QStringLiteral("125-TimeFormat"), QStringLiteral("HH:mm:ss") },
    { QStringLiteral("126-TodayDateFormat"), QStringLiteral("'today' HH:mm") },
    { QStringLiteral("127-OlderDateFormat"), QStringLiteral("EEE d MMM yyyy") },
    { QStringLiteral("Yesterday"), QStringLiteral("Yesterday") },
    { QStringLiteral("TwoDaysAgo"), QStringLiteral("Two days ago") },
};

class ZRDateUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before overriding so TearDown can restore it; a null value means TZ was unset, not
        // set to empty.
        m_oldTz = qgetenv("TZ");
        // A zone with an offset shows that dates are shown in local time.
        qputenv("TZ", "Europe/Berlin");
        // tzset makes the C library reread TZ, so local-time conversions from here on use Berlin.
        tzset();
        Localization::shared().setOverlay(kTable);
        // Built after tzset, so the clock's moment is 10:30 in Berlin.
        m_clock = std::make_shared<ManualClock>(local(2026, 3, 18, 10, 30, 0));
        Clock::setCurrent(m_clock);
    }

    void TearDown() override
    {
        // Cleared first so no later test reads this fixture's manual clock.
        Clock::setCurrent(nullptr);
        Localization::shared().clearOverlay();
        // Null and empty differ here: a variable that was unset is removed again rather than set
        // to an empty string.
        if (m_oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", m_oldTz);
        tzset();
    }

    static QDateTime local(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        // Qt::LocalTime makes the fields read in whatever TZ is active, which is Berlin during a
        // test.
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    }

    // Kept so a test can move the time after SetUp has made this clock current.
    std::shared_ptr<ManualClock> m_clock;
    QByteArray m_oldTz;
};

TEST_F(ZRDateUtilityTest, FormatsWithTheTablesPatternsInLocalTime)
{
    // 23:15 UTC is already the next day in Berlin.
    const QDateTime utc(QDate(2026, 3, 17), QTime(23, 15, 5), Qt::UTC);
    // Berlin is UTC+1 in mid-March, so 23:15:05 UTC on the 17th becomes 00:15:05 on the 18th under
    // dd/MM/yyyy and HH:mm:ss.
    EXPECT_EQ(ZRDateUtility::dateAsFormattedString(utc), QStringLiteral("18/03/2026"));
    EXPECT_EQ(ZRDateUtility::timeAsFormattedString(utc), QStringLiteral("00:15:05"));
    // Reads the clock, so it gives 18 March whatever the UTC value above says.
    EXPECT_EQ(ZRDateUtility::todayAsFormattedString(), QStringLiteral("18/03/2026"));
}

TEST_F(ZRDateUtilityTest, SpecialDateCountsCalendarDays)
{
    struct Case
    {
        QDateTime date;
        QString expected;
    };
    const Case cases[] = {
        { local(2026, 3, 18, 0, 1, 0), QStringLiteral("today 00:01") },
        // Less than a minute ago, but on yesterday's calendar day.
        { local(2026, 3, 17, 23, 59, 30), QStringLiteral("Yesterday") },
        { local(2026, 3, 16, 12, 0, 0), QStringLiteral("Two days ago") },
        { local(2026, 3, 15, 23, 0, 0), QStringLiteral("Sun 15 Mar 2026") },
        // A future date takes the older pattern too.
        { local(2026, 3, 19, 8, 0, 0), QStringLiteral("Thu 19 Mar 2026") },
    };
    // With the clock at 00:00:30, 23:59:30 the evening before is only a minute earlier but falls
    // on yesterday, while 00:01 is still today.
    m_clock->set(local(2026, 3, 18, 0, 0, 30));
    for (const Case &c : cases)
        EXPECT_EQ(ZRDateUtility::specialDate(c.date), c.expected) << c.date.toString(Qt::ISODate).toStdString();
}

TEST_F(ZRDateUtilityTest, AnEmptyTableEntryGivesAnEmptyText)
{
    QHash<QString, QString> table = kTable;
    table[QStringLiteral("Yesterday")] = QString();
    table[QStringLiteral("124-DateFormat")] = QString();
    Localization::shared().setOverlay(table);
    // With the clock on 18 March, the 17th selects the Yesterday entry; that entry is empty, and
    // the result stays empty rather than falling back to another text.
    EXPECT_EQ(ZRDateUtility::specialDate(local(2026, 3, 17, 9, 0, 0)), QString());
    EXPECT_EQ(ZRDateUtility::dateAsFormattedString(local(2026, 3, 17, 9, 0, 0)), QString());
}

TEST_F(ZRDateUtilityTest, ParsesOnlyEightDigitDays)
{
    EXPECT_EQ(ZRDateUtility::parseISODate(QStringLiteral("20260317")).date(), QDate(2026, 3, 17));
    // Separators, a month of 13, seven digits or a leading sign each give an invalid QDateTime.
    EXPECT_FALSE(ZRDateUtility::parseISODate(QStringLiteral("2026-03-17")).isValid());
    EXPECT_FALSE(ZRDateUtility::parseISODate(QStringLiteral("20261317")).isValid());
    EXPECT_FALSE(ZRDateUtility::parseISODate(QStringLiteral("2026031")).isValid());
    EXPECT_FALSE(ZRDateUtility::parseISODate(QStringLiteral("+2026031")).isValid());
}

TEST_F(ZRDateUtilityTest, IsoStringEndsInHundredthsOfASecond)
{
    // 09:05:42.370 gives 090537: hour, minute, then 370 ms as 37 hundredths. In the second case 5
    // ms truncates to 00.
    EXPECT_EQ(ZRDateUtility::dateAsISOString(local(2026, 3, 17, 9, 5, 42, 370)), QStringLiteral("20260317090537"));
    EXPECT_EQ(ZRDateUtility::dateAsISOString(local(2026, 12, 1, 23, 59, 0, 5)), QStringLiteral("20261201235900"));
}

TEST_F(ZRDateUtilityTest, AnInstanceHoldsTheCurrentMomentWhateverDateItIsGiven)
{
    m_clock->set(local(2026, 7, 4, 18, 45, 12));
    // The 1999 argument plays no part; every field comes from the clock set just above.
    const ZRDateUtility now = ZRDateUtility::date(local(1999, 1, 1, 0, 0, 0));
    EXPECT_EQ(now.year(), 2026);
    EXPECT_EQ(now.month(), 7);
    EXPECT_EQ(now.day(), 4);
    EXPECT_EQ(now.hour(), 18);
    EXPECT_EQ(now.minute(), 45);
    EXPECT_EQ(now.second(), 12);
}

} // namespace
