#include "RoundCopies.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kMonday = QDateTime::fromString("2026-05-04T09:00:00Z", Qt::ISODate);

// A round created `minute` minutes after Monday; `added` false: without a
// date added.
SyncObjects::Archive round(
    const char *id, const char *archiveId, int minute, const char *title = "Links", bool added = true)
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
        round.addedDate = kMonday;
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
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(RoundCopies::extraCopies(c.rounds), c.extra);
    }
}

} // namespace
