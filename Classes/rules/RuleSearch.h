#pragma once

#include "RuleHits.h"
#include "RulesContent.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

class DatabaseDAO;

// The rule book's list logic, free of screens: the search of the locations
// screen by edition and game type, the grouping of hits by location, the
// ordering-id placement and the title a row shows. Any thread may call it
// with a DAO it owns.
class RuleSearch
{
public:
    using Translator = std::function<QString(const QString &key)>;

    // The hits of a search text as list rows, in match order (ascending id).
    // 2019 edition: one of the fields contains the text, ignoring case;
    // stroke play (2) looks in the stroke title and text, match play (1) also
    // in the match title and text. 2023 edition (2): the translation of the
    // stroke title, stroke text and, for match play, the match title and
    // text contains the text, ignoring case too (a golfer types "sprinkler"
    // for "Sprinkler head"); an empty text finds nothing. Any other
    // game type finds nothing. translationStamp names the translator's texts
    // (Localization::fingerprint); with one, the 2023 search answers from
    // the store's search index.
    static std::vector<rules::BookItemSummary> search(DatabaseDAO &dao, int edition, int gameType,
        const QString &text, const Translator &translate, const QByteArray &translationStamp = {});

    // The same search answered from the store's search index alone, as
    // fast as a key press needs; nothing while the index is not ready (a
    // worker is then asked to prepare it) and only search() can answer.
    static std::optional<std::vector<rules::BookItemSummary>> searchInIndex(DatabaseDAO &dao, int edition,
        int gameType, const QString &text, const Translator &translate, const QByteArray &translationStamp);

    // The same search from the index as hits, whose rows are read only
    // when shown (what a key press on the screen asks); nothing while the
    // index is not ready, as above.
    static std::optional<RuleHits> hitsInIndex(DatabaseDAO &dao, int edition, int gameType, const QString &text,
        const Translator &translate, const QByteArray &translationStamp);

    // The same search answered by reading every rule, as a worker does
    // until the index is ready: it takes long for a large store.
    static std::vector<rules::BookItemSummary> searchEveryRule(
        DatabaseDAO &dao, int edition, int gameType, const QString &text, const Translator &translate);
    // Its hits, sharing the read's rows.
    static RuleHits hitsOfEveryRule(
        DatabaseDAO &dao, int edition, int gameType, const QString &text, const Translator &translate);

    struct Group
    {
        rules::Location location;
        std::vector<rules::BookItemSummary> items;
    };
    // Groups by location label, in the order of each group's first item.
    // Items without a location share a group with an empty label.
    static std::vector<Group> groupByLocation(const std::vector<rules::BookItemSummary> &items);

    // Each item in turn whose ordering id o has 0 <= o < n - 1 is moved to
    // index o of the working list; the others stay where the moves leave
    // them.
    template <class Item> static std::vector<Item> placeByOrderingId(const std::vector<Item> &items)
    {
        std::vector<Item> placed = items;
        const qint64 n = qint64(items.size());
        for (const Item &item : items) {
            if (!item.ordering_id || *item.ordering_id < 0 || *item.ordering_id >= n - 1)
                continue;
            const auto at = std::find_if(
                placed.begin(), placed.end(), [&](const Item &other) { return other.pk == item.pk; });
            Item moved = std::move(*at);
            placed.erase(at);
            placed.insert(placed.begin() + *item.ordering_id, std::move(moved));
        }
        return placed;
    }

    // The title of a rule row: stroke play the stroke title; otherwise the
    // match title when it has a translation that differs from its key and is
    // not empty, else the stroke title. Both through the translation.
    static QString rowTitle(const rules::BookItemSummary &item, int gameType, const Translator &translate);
};
