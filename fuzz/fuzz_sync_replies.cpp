// Feeds arbitrary bytes, as the "results" of a find, to the paging of a
// list (twice, as two pages) and to the readers of the synchronisation's
// backend objects: archived rounds (and the search for rounds held twice),
// their stored files, favourite players and clubs (and the search for
// favourites held twice).
#include "FavouriteCopies.h"
#include "FuzzSupport.h"
#include "ListPages.h"
#include "RoundCopies.h"
#include "SyncObjects.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace {

// Of every favourite one copy stays, one of its own; the others are listed
// copies of it.
void checkCopies(const FavouriteCopies &copies, const std::set<QString> &ids)
{
    if (copies.ids() != ids || copies.kept().size() + copies.extraCopies().size() != ids.size())
        __builtin_trap();
    for (auto kept = copies.kept().cbegin(); kept != copies.kept().cend(); ++kept) {
        if (copies.keyOf(kept.value()) != kept.key() || copies.isExtraCopy(kept.value()))
            __builtin_trap();
    }
    for (const QString &extra : copies.extraCopies()) {
        if (!ids.count(extra) || copies.standsFor(extra, QString()) == extra)
            __builtin_trap();
    }
}

// Every favourite listed twice (a list read before its entries came once
// each) is still one favourite: the same copies stay, none is its own copy.
template <typename Favourite>
void checkListedTwice(
    const std::vector<Favourite> &favourites, FavouriteCopies (*copiesOf)(const std::vector<Favourite> &))
{
    std::vector<Favourite> twice = favourites;
    twice.insert(twice.end(), favourites.begin(), favourites.end());
    const FavouriteCopies once = copiesOf(favourites);
    const FavouriteCopies doubled = copiesOf(twice);
    if (doubled.kept() != once.kept() || doubled.extraCopies() != once.extraCopies())
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QJsonArray results = QJsonDocument::fromJson(FuzzSupport::bytes(data, size))
                                   .object()
                                   .value(QStringLiteral("results"))
                                   .toArray();
    // Pages taken one after the other keep each object once; the same page
    // again brings nothing new and can't go on.
    ListPages pages({});
    const ListPages::Step first = pages.take(results, 4);
    QSet<QString> listedIds;
    for (const QJsonValue &entry : pages.objects()) {
        const QString id = entry.toObject().value(QStringLiteral("objectId")).toString();
        if (!id.isEmpty() && listedIds.contains(id))
            __builtin_trap();
        listedIds.insert(id);
    }
    if (first == ListPages::Step::More && pages.take(results, 4) != ListPages::Step::Broken)
        __builtin_trap();
    if (first == ListPages::Step::More && pages.nextWhere().isEmpty())
        __builtin_trap();

    // A list is read whole or not at all, each object once.
    if (const auto rounds = SyncObjects::readArchives(results)) {
        QSet<QString> distinct;
        for (const QJsonValue &entry : results)
            distinct.insert(entry.toObject().value(QStringLiteral("objectId")).toString());
        if (rounds->size() != size_t(distinct.size()))
            __builtin_trap();
        for (const SyncObjects::Archive &round : *rounds) {
            if (!SyncObjects::isObjectId(round.id) || !round.updatedAt.isValid())
                __builtin_trap();
        }
        // Only rounds of the list are copies, and of every round one stays.
        const std::set<QString> copies = RoundCopies::extraCopies(*rounds);
        const std::set<QString> ids = SyncObjects::idsOf(*rounds);
        for (const QString &copy : copies) {
            if (!ids.count(copy))
                __builtin_trap();
        }
        if (!rounds->empty() && copies.size() >= ids.size())
            __builtin_trap();
        // Each copy names a round that stays.
        for (const auto &[copy, kept] : RoundCopies::keptFor(*rounds)) {
            if (!ids.count(kept) || copies.count(kept) || copy == kept)
                __builtin_trap();
        }
    }
    if (const auto files = SyncObjects::readArchiveFiles(results)) {
        for (const SyncObjects::ArchiveFile &file : *files) {
            if (!file.archiveObjectId.isEmpty() && !SyncObjects::isObjectId(file.archiveObjectId))
                __builtin_trap();
        }
    }
    // The ids a pass takes for the whole list come from the same reading.
    const auto playerIds = SyncObjects::readIds(SyncObjects::kPlayersClass, results);
    if (playerIds.has_value() != SyncObjects::readPlayers(results).has_value())
        __builtin_trap();
    if (const auto players = SyncObjects::readPlayers(results)) {
        for (const SyncObjects::Player &player : *players) {
            if (!SyncObjects::isObjectId(player.id) || !std::isfinite(player.handicap))
                __builtin_trap();
        }
        checkCopies(FavouriteCopies::ofPlayers(*players), SyncObjects::idsOf(*players));
        checkListedTwice(*players, &FavouriteCopies::ofPlayers);
    }
    if (const auto clubs = SyncObjects::readClubs(results)) {
        for (const SyncObjects::ClubFavourite &club : *clubs) {
            if (!club.clubId.isEmpty() && !SyncObjects::isObjectId(club.clubId))
                __builtin_trap();
        }
        checkCopies(FavouriteCopies::ofClubs(*clubs), SyncObjects::idsOf(*clubs));
        checkListedTwice(*clubs, &FavouriteCopies::ofClubs);
    }
    return 0;
}
