/*
 * Checks SCScoring::playingHandicap against a hand-worked table for every tee in the loopback
 * directory's sample club files. Each club JSON file is read, and each course's pars are summed,
 * with the count of pars deciding between 9 and 18 holes. Each tee's rating and slope are passed
 * with handicap indexes 0, 18 and 36, and the results are compared with the table row keyed by
 * "course id/colour". Tees are counted so the run must reach as many tees as the table has rows.
 */
#include "SCScoring.h"
#include "TestPaths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// The playing handicaps of every tee of the loopback directory's sample
// clubs for a scratch golfer, 18.0 and 36.0, worked out by hand from
//     18 holes: round(index * slope / 113 + rating - par)
//     9 holes:  round((index * slope / 113 + rating - 2 * par) / 2)
// (the rating of a 9-hole tee is the 18-hole one, the loop played twice).
// A 9-hole tee that carries a 9-hole rating gives scratch about -19.
struct Expected
{
    // Matched against the course's "id" value in the club file, with colour against the tee's
    // "colour".
    const char *course;
    const char *colour;
    // Expected playing handicaps for indexes 0.0, 18.0 and 36.0, in that order.
    int scratch;
    int eighteen;
    int thirtySix;
};

const Expected kExpected[] = {
    { "2001", "White", 0, 21, 42 },
    { "2001", "Yellow", -2, 18, 38 },
    { "2001", "Red", -1, 19, 40 },
    { "2002", "Yellow", -1, 8, 18 },
    { "2002", "Red", -1, 9, 19 },
    { "2003", "Yellow", -2, 6, 15 },
    { "2004", "White", 0, 21, 42 },
    { "2004", "Yellow", -2, 19, 39 },
    { "2004", "Red", -1, 19, 40 },
    { "2004", "Orange", 1, 22, 44 },
    { "2005", "Black", 3, 26, 49 },
    { "2005", "White", 1, 23, 45 },
    { "2005", "Yellow", 0, 21, 42 },
    { "2005", "Red", 0, 22, 43 },
    { "2006", "White", 1, 22, 43 },
    { "2006", "Yellow", -1, 19, 39 },
    { "2006", "Red", -1, 20, 40 },
    { "2007", "Yellow", -3, 17, 36 },
    { "2007", "Red", -2, 18, 37 },
    { "2008", "Black", 3, 27, 50 },
    { "2008", "White", 2, 24, 47 },
    { "2008", "Red", 1, 23, 45 },
    { "2009", "White", -1, 20, 40 },
    { "2009", "Yellow", -2, 17, 37 },
    { "2009", "Red", -2, 18, 38 },
    { "2010", "Yellow", -1, 8, 17 },
    { "2010", "Red", 0, 9, 18 },
    { "2011", "White", 1, 22, 44 },
    { "2011", "Yellow", -1, 20, 40 },
    { "2011", "Red", 0, 21, 42 },
    { "2012", "White", -1, 20, 41 },
    { "2012", "Yellow", -2, 18, 37 },
    { "2012", "Red", -2, 19, 39 },
    { "2013", "White", 0, 20, 41 },
    { "2013", "Red", -1, 19, 39 },
    { "2014", "Yellow", -1, 8, 17 },
    { "2014", "Red", -1, 9, 18 },
    { "2015", "White", 0, 20, 40 },
    { "2015", "Yellow", -2, 18, 37 },
    { "2015", "Orange", 1, 21, 42 },
    { "2015", "Red", -1, 18, 38 },
    { "2016", "White", 0, 21, 42 },
    { "2016", "Yellow", -2, 18, 38 },
    { "2016", "Red", -1, 19, 40 },
    { "2017", "Yellow", 0, 9, 19 },
    { "2017", "Red", 1, 10, 20 },
};

TEST(SampleTeeHandicapsTest, EverySampleTeeGivesSensiblePlayingHandicaps)
{
    // Keys look like "2001/White"; QHash::insert replaces an existing key, so each course and
    // colour pair must appear only once in the table.
    QHash<QString, const Expected *> expected;
    for (const Expected &row : kExpected)
        expected.insert(QStringLiteral("%1/%2").arg(QLatin1String(row.course), QLatin1String(row.colour)), &row);

    // The assertion below keeps an empty or wrong folder from letting the test pass with no tees
    // checked.
    const QDir clubs(TestPaths::toolsDir() + QStringLiteral("/loopback/data/directory/clubs"));
    const QStringList files = clubs.entryList({ QStringLiteral("*.json") }, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    int tees = 0;
    for (const QString &name : files) {
        QFile file(clubs.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        // A file that is not valid JSON yields an empty object, so it contributes no courses
        // rather than failing here.
        const QJsonObject club = QJsonDocument::fromJson(file.readAll()).object();
        for (const QJsonValue &courseValue : club.value(QStringLiteral("courses")).toArray()) {
            const QJsonObject course = courseValue.toObject();
            const QJsonArray pars = course.value(QStringLiteral("pars")).toArray();
            // Pars are summed as doubles; nine holes of par 4 give 36 and set eighteen to false,
            // which selects the 9-hole formula.
            double par = 0;
            for (const QJsonValue &p : pars)
                par += p.toDouble();
            const bool eighteen = pars.size() == 18;
            ASSERT_TRUE(eighteen || pars.size() == 9) << name.toStdString();
            for (const QJsonValue &teeValue : course.value(QStringLiteral("tees")).toArray()) {
                const QJsonObject tee = teeValue.toObject();
                const QString key = course.value(QStringLiteral("id")).toString() + QLatin1Char('/')
                    + tee.value(QStringLiteral("colour")).toString();
                SCOPED_TRACE(key.toStdString());
                // A missing key gives nullptr, and the assertion then ends the test at the first
                // tee the table lacks.
                const Expected *row = expected.value(key);
                ASSERT_NE(row, nullptr) << "a sample tee without expected handicaps";
                ++tees;
                // Rating and slope are stored as JSON strings; a numeric or absent value converts
                // through an empty string to 0.
                const double rating = tee.value(QStringLiteral("course_rating")).toString().toDouble();
                const double slope = tee.value(QStringLiteral("slope_rating")).toString().toDouble();
                auto playing = [&](double index) {
                    // Worked example for 18 holes: index 18, slope 113, rating 72 and par 72 give
                    // round(18 + 0) = 18.
                    return SCScoring::playingHandicap(index, slope, rating, par, eighteen);
                };
                EXPECT_EQ(playing(0.0), row->scratch);
                EXPECT_EQ(playing(18.0), row->eighteen);
                EXPECT_EQ(playing(36.0), row->thirtySix);
                // A scratch golfer gets a few strokes either way, never a
                // handful of holes' worth.
                EXPECT_LE(std::abs(row->scratch), 3);
            }
        }
    }
    // With each tee found in the table, an unequal count means table rows that no sample tee
    // reached.
    EXPECT_EQ(tees, int(std::size(kExpected)));
}

} // namespace
