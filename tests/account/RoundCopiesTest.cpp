#include "RoundCopies.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kMonday = QDateTime::fromString("2026-05-04T09:00:00Z", Qt::ISODate);

// A round created `minute` minutes after Monday; `added` false: without a
// date added.
SyncObjects::Archive round(const char *id, const char *archiveId, int minute, const char *title = "Links",
    bool added = true, int addedHoursLater = 0)
{
    SyncObjects::Archive round;
    round.id = QString::fromLatin1(id);
    round.archiveId = QString::fromLatin1(archiveId);
    round.createdAt = minute < 0 ? QDateTime() : kMonday.addSecs(60 * minute);
    round.updatedAt = kMonday.addDays(1);
    round.title = QString::fromLatin1(title);
    round.subtitle = QStringLiteral("Championship");
    round.info = QStringLiteral("4 May 2026");
    if (added)
        round.addedDate = kMonday.addSecs(3600 * addedHoursLater);
    return round;
}

TEST(RoundCopiesTest, TheCopyCreatedLastStays)
{
    struct Case
    {
        const char *label;
        std::vector<SyncObjects::Archive> rounds;
        std::set<QString> extra;
    };
    const Case cases[] = {
        { "the same archive id, whatever they show",
            { round("a", "X", 2, "Links"), round("b", "X", 1, "Links (corrected)") }, { "b" } },
        { "neither with an archive id, the same content", { round("a", "", 1), round("b", "", 2) }, { "a" } },
        { "one without an archive id, the same content", { round("a", "X", 2), round("b", "", 1) }, { "b" } },
        { "the copy without a creation time is the older", { round("a", "", -1), round("b", "", 1) },
            { "a" } },
        { "three copies", { round("a", "", 1), round("b", "", 3), round("c", "", 2) }, { "a", "c" } },
        { "other archive ids, the same content: two rounds", { round("a", "X", 1), round("b", "Y", 2) }, {} },
        { "other content: two rounds", { round("a", "", 1, "Links"), round("b", "", 2, "Park") }, {} },
        // Two rounds on one course on one day show the same but for the
        // date added: without it, nothing tells them apart.
        { "no date added", { round("a", "", 1, "Links", false), round("b", "", 2, "Links", false) }, {} },
        // A morning and an afternoon round on one course: the same title,
        // course and day's text, added hours apart.
        { "one course, one day, added hours apart",
            { round("a", "", 1, "Links", true, 0), round("b", "", 2, "Links", true, 5) }, {} },
        { "the same, one of them with an archive id",
            { round("a", "X", 1, "Links", true, 0), round("b", "", 2, "Links", true, 5) }, {} },
        // A list that names one round twice holds one round, not two copies.
        { "one id listed twice", { round("a", "X", 1), round("a", "X", 1) }, {} },
        { "one id listed twice beside a real copy", { round("a", "X", 2), round("b", "X", 1), round("a", "X", 2) },
            { "b" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RoundCopies::extraCopies(c.rounds), c.extra);
    }
}

TEST(RoundCopiesTest, EachCopyNamesTheCopyThatStays)
{
    const std::map<QString, QString> kept = RoundCopies::keptFor({ round("a", "X", 1), round("b", "X", 3),
        round("c", "", 2), round("d", "Y", 4, "Park"), round("e", "", 5, "Park") });
    // "b" is X's newest; "c" shows what "b" shows; "d" shows what "e" (no
    // archive id, newer) shows.
    const std::map<QString, QString> expected { { "a", "b" }, { "c", "b" }, { "d", "e" } };
    EXPECT_EQ(kept, expected);
}

} // namespace
