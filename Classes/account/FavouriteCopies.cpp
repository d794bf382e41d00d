#include "FavouriteCopies.h"

#include "SCPlayerName.h"

#include <algorithm>

FavouriteCopies::FavouriteCopies(std::vector<Entry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        return SyncObjects::createdLater(a.createdAt, a.id, b.createdAt, b.id);
    });
    for (const Entry &entry : entries) {
        // An object a list repeats is one object, never a copy of itself.
        if (m_keyOf.contains(entry.id))
            continue;
        m_keyOf.insert(entry.id, entry.key);
        m_copies[entry.key] << entry.id;
        if (m_kept.contains(entry.key))
            m_extra.insert(entry.id);
        else
            m_kept.insert(entry.key, entry.id);
    }
}

FavouriteCopies FavouriteCopies::ofPlayers(const std::vector<SyncObjects::Player> &players)
{
    std::vector<Entry> entries;
    entries.reserve(players.size());
    for (const SyncObjects::Player &player : players) {
        // A player without a name is no copy of another.
        const QString key = playerKey(player.name);
        entries.push_back({ player.id, key.isEmpty() ? player.id : key, player.createdAt });
    }
    return FavouriteCopies(std::move(entries));
}

FavouriteCopies FavouriteCopies::ofClubs(const std::vector<SyncObjects::ClubFavourite> &clubs)
{
    std::vector<Entry> entries;
    entries.reserve(clubs.size());
    for (const SyncObjects::ClubFavourite &club : clubs) {
        // A favourite that names no club is no copy of another.
        entries.push_back({ club.id, club.clubId.isEmpty() ? club.id : club.clubId, club.createdAt });
    }
    return FavouriteCopies(std::move(entries));
}

QString FavouriteCopies::playerKey(const QString &name)
{
    // A name of white space only is the empty name, as the list has it.
    return SCPlayerName::normalized(name);
}

std::set<QString> FavouriteCopies::ids() const
{
    return std::set<QString>(m_keyOf.keyBegin(), m_keyOf.keyEnd());
}

QString FavouriteCopies::standsFor(const QString &objectId, const QString &key) const
{
    const auto listed = m_keyOf.constFind(objectId);
    return m_kept.value(listed != m_keyOf.cend() ? listed.value() : key);
}
