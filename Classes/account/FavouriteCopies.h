#pragma once

#include "SyncObjects.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <set>
#include <vector>

// The user's favourites on the backend, by what makes two of them one
// favourite (their key): a player by name, as the favourites list compares
// names, a club by the club it points to (one without a name or club is
// known by its id alone). The backend may hold one favourite more than
// once: two devices made it at the same moment, or an earlier version made
// it again after a run ended before it noted the id. Of each favourite the
// copy created last stays (the one its device noted, when a lost creation
// came first); every device picks the same. An object a list names twice
// (a repeated entry of a paged read) is one object.
// Read-only after construction; any thread.
class FavouriteCopies
{
public:
    static FavouriteCopies ofPlayers(const std::vector<SyncObjects::Player> &players);
    static FavouriteCopies ofClubs(const std::vector<SyncObjects::ClubFavourite> &clubs);

    // A player's key: the name as the favourites list compares it.
    static QString playerKey(const QString &name);

    bool isListed(const QString &objectId) const { return m_keyOf.contains(objectId); }
    // Every copy listed.
    std::set<QString> ids() const;
    // The key of a listed copy; empty when it is not listed.
    QString keyOf(const QString &objectId) const { return m_keyOf.value(objectId); }
    // The copy that stays of each favourite, by key.
    const QHash<QString, QString> &kept() const { return m_kept; }
    // Every copy of the favourite with that key, the one that stays among them.
    QStringList copiesOf(const QString &key) const { return m_copies.value(key); }
    const std::set<QString> &extraCopies() const { return m_extra; }
    bool isExtraCopy(const QString &objectId) const { return m_extra.count(objectId) > 0; }
    // The copy a record holding `objectId`, with `key` here, stands for: the
    // one that stays of the favourite `objectId` is a copy of, or, when
    // `objectId` is gone from the backend, of the record's own key. Empty
    // when the backend holds neither.
    QString standsFor(const QString &objectId, const QString &key) const;

private:
    struct Entry
    {
        QString id;
        QString key;
        QDateTime createdAt;
    };
    explicit FavouriteCopies(std::vector<Entry> entries);

    QHash<QString, QString> m_keyOf;
    QHash<QString, QString> m_kept;
    QHash<QString, QStringList> m_copies;
    std::set<QString> m_extra;
};
