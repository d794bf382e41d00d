#include "FavouriteCopies.h"

#include <gtest/gtest.h>

namespace {

const QDateTime kMonday = QDateTime::fromString("2026-05-04T09:00:00Z", Qt::ISODate);

// A player created `minute` minutes after Monday (never: without a creation
// time).
SyncObjects::Player player(const char *id, const char *name, int minute)
{
    SyncObjects::Player player;
    player.id = QString::fromLatin1(id);
    player.name = QString::fromLatin1(name);
    player.createdAt = minute < 0 ? QDateTime() : kMonday.addSecs(60 * minute);
    player.updatedAt = kMonday.addDays(1);
    return player;
}

SyncObjects::ClubFavourite club(const char *id, const char *clubId, int minute)
{
    return { QString::fromLatin1(id), kMonday.addDays(1), QString::fromLatin1(clubId),
        kMonday.addSecs(60 * minute) };
}

TEST(FavouriteCopiesTest, OfEachFavouriteTheCopyCreatedLastStays)
{
    struct Case
    {
        const char *label;
        std::vector<SyncObjects::Player> players;
        std::set<QString> extra;
    };
    const Case cases[] = {
        { "one name twice", { player("a", "Ben", 2), player("b", "Ben", 1) }, { "b" } },
        { "three copies", { player("a", "Ben", 1), player("b", "Ben", 3), player("c", "Ben", 2) },
            { "a", "c" } },
        { "the copy without a creation time is the older", { player("a", "Ben", -1), player("b", "Ben", 1) },
            { "a" } },
        { "made at the same moment: the larger id stays", { player("b", "Ben", 1), player("a", "Ben", 1) },
            { "a" } },
        // As the favourites list compares names.
        { "names differing in case are two players", { player("a", "Ben", 1), player("b", "ben", 2) }, {} },
        { "players without a name are no copies", { player("a", "", 1), player("b", "  ", 2) }, {} },
        // A list that repeats an entry names one object twice, not two copies.
        { "one object listed twice", { player("p2", "Ben", 2), player("p2", "Ben", 2) }, {} },
        { "the copy that stays listed twice",
            { player("p2", "Ben", 2), player("p1", "Ben", 1), player("p2", "Ben", 2) }, { "p1" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(FavouriteCopies::ofPlayers(c.players).extraCopies(), c.extra);
    }

    const FavouriteCopies clubs = FavouriteCopies::ofClubs(
        { club("f1", "C", 1), club("f2", "C", 2), club("f3", "D", 1), club("f3", "D", 1) });
    EXPECT_EQ(clubs.extraCopies(), std::set<QString> { "f1" });
    EXPECT_EQ(clubs.copiesOf("D"), QStringList { "f3" });
    EXPECT_EQ(clubs.kept().value("C"), "f2");
    EXPECT_EQ(clubs.kept().value("D"), "f3");
}

// The copy a record stands for: the one that stays of the favourite its own
// copy belongs to, or (its own gone) of its key here.
TEST(FavouriteCopiesTest, ARecordStandsForTheCopyThatStays)
{
    const FavouriteCopies copies = FavouriteCopies::ofPlayers(
        { player("old", "Ben", 1), player("new", "Ben", 2), player("cleo", "Cleo", 1) });
    struct Case
    {
        const char *id;
        const char *nameHere;
        const char *standsFor;
    };
    const Case cases[] = {
        { "new", "Ben", "new" },
        { "old", "Ben", "new" },
        // Renamed here, not yet on the backend: its copy's name counts.
        { "old", "Benjamin", "new" },
        { "cleo", "Cleo", "cleo" },
        { "gone", "Ben", "new" },
        { "gone", "Dora", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " named " << c.nameHere << " here");
        EXPECT_EQ(copies.standsFor(QString::fromLatin1(c.id), FavouriteCopies::playerKey(c.nameHere)),
            QString::fromLatin1(c.standsFor));
    }
}

} // namespace
