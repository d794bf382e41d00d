/*
 * Answers row questions about a search's hits from one of two sources: a RuleSearchIndex read
 * through ordinals, or a shared BookItemTextIndex read through positions. Each accessor checks
 * m_index to pick the source, so a hit number is a place in m_ordinals or m_positions, not a
 * primary key. groups() builds location groups from those accessors alone. When asked, it also
 * reorders each group through RuleSearch::placeByOrderingId.
 */
#include "RuleHits.h"

#include "BookItemTextIndex.h"
#include "RuleSearch.h"
#include "RuleSearchIndex.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <numeric>

RuleHits::RuleHits(std::shared_ptr<RuleSearchIndex> index, std::vector<qint64> ordinals)
    : m_index(std::move(index))
    , m_ordinals(std::move(ordinals))
{ }

RuleHits::RuleHits(std::shared_ptr<const BookItemTextIndex> list, std::vector<size_t> positions)
    : m_list(std::move(list))
    , m_positions(std::move(positions))
{ }

RuleHits::RuleHits(std::vector<rules::BookItemSummary> rows)
    : m_positions(rows.size())
{
    // The rows become a list of their own, and each row becomes a hit in the order given:
    // positions 0, 1 and 2 for three rows.
    std::iota(m_positions.begin(), m_positions.end(), size_t(0));
    m_list = BookItemTextIndex::fromSummaries(std::move(rows));
}

const rules::BookItemSummary &RuleHits::row(size_t hit) const
{
    // Used only when there is no index; the hit is a position into the list's entries.
    return m_list->entries()[m_positions[hit]].summary;
}

size_t RuleHits::size() const
{
    // A default-made object has neither source, so it has no hits.
    return m_index ? m_ordinals.size() : m_positions.size();
}

qint64 RuleHits::pkAt(size_t hit) const
{
    return m_index ? m_index->pkAt(m_ordinals[hit]) : row(hit).pk;
}

std::optional<rules::BookItemSummary> RuleHits::summary(size_t hit) const
{
    if (!m_index)
        return row(hit);
    return m_index->summary(m_ordinals[hit]);
}

std::vector<rules::BookItemSummary> RuleHits::summaries() const
{
    if (!m_index) {
        std::vector<rules::BookItemSummary> rows;
        rows.reserve(m_positions.size());
        for (size_t hit = 0; hit < m_positions.size(); ++hit)
            rows.push_back(row(hit));
        return rows;
    }
    // A failed read of the index gives no rows at all, not a partial list.
    if (auto rows = m_index->summaries(m_ordinals))
        return std::move(*rows);
    return {};
}

const rules::Location *RuleHits::locationAt(size_t hit) const
{
    if (m_index)
        return m_index->locationAt(m_ordinals[hit]);
    const auto &location = row(hit).location;
    // The pointer points into a row of the list held by m_list, so it lives as long as that list.
    return location ? &*location : nullptr;
}

std::optional<qint64> RuleHits::locationPkAt(size_t hit) const
{
    if (m_index)
        return m_index->locationPkAt(m_ordinals[hit]);
    const auto &location = row(hit).location;
    return location ? std::optional<qint64>(location->pk) : std::nullopt;
}

std::optional<qint64> RuleHits::orderingIdAt(size_t hit) const
{
    return m_index ? m_index->orderingIdAt(m_ordinals[hit]) : row(hit).ordering_id;
}

std::vector<RuleHits::Group> RuleHits::groups(bool placeByOrderingId) const
{
    std::vector<Group> groups;
    // Many hits share few locations, and hits in id order mostly come in
    // runs of one location: a hit of the last hit's location joins its group
    // by comparing keys, any other location's group is looked up by its key,
    // a label only for a location not seen yet.
    // (The index marks "no location" with the lowest key, too.)
    constexpr qint64 kNone = std::numeric_limits<qint64>::min();
    QHash<qint64, size_t> byLocation;
    QHash<QString, size_t> byLabel;
    qint64 lastKey = kNone;
    size_t lastGroup = 0;
    for (size_t hit = 0, count = size(); hit < count; ++hit) {
        const qint64 key = locationPkAt(hit).value_or(kNone);
        // The empty check makes the first hit look up its group even when its key equals the
        // starting lastKey.
        if (groups.empty() || key != lastKey) {
            auto known = byLocation.constFind(key);
            if (known == byLocation.constEnd()) {
                // A key without its location (not in the index) groups as
                // none.
                const rules::Location *location = locationAt(hit);
                const QString label = location ? location->label : QString();
                // Locations are merged by label. If pks 4 and 9 are both labelled "Bunker", key 9
                // is cached to the group of key 4, so hits with keys 4, 4, 9, none, 4 give the
                // groups {0, 1, 2, 4} and {3}.
                auto group = byLabel.constFind(label);
                if (group == byLabel.constEnd()) {
                    group = byLabel.insert(label, groups.size());
                    groups.push_back(Group { location ? *location : rules::Location {}, {} });
                }
                known = byLocation.insert(key, *group);
            }
            lastKey = key;
            lastGroup = *known;
        }
        groups[lastGroup].hits.push_back(hit);
    }
    if (!placeByOrderingId)
        return groups;
    struct Placed
    {
        qint64 pk;
        std::optional<qint64> ordering_id;
        size_t hit;
    };
    for (Group &group : groups) {
        // Most rules have no ordering id that moves them: such a group
        // stays as it is.
        const qint64 n = qint64(group.hits.size());
        const bool moves = std::any_of(group.hits.begin(), group.hits.end(), [&](size_t hit) {
            const std::optional<qint64> ordering = orderingIdAt(hit);
            // Only an ordering id from 0 to n - 2 triggers placing. In a group of 3, ids of 2, 5
            // or below 0 leave the hits in match order.
            return ordering && *ordering >= 0 && *ordering < n - 1;
        });
        if (!moves)
            continue;
        std::vector<Placed> items;
        items.reserve(group.hits.size());
        for (size_t hit : group.hits)
            items.push_back(Placed { pkAt(hit), orderingIdAt(hit), hit });
        const std::vector<Placed> placed = RuleSearch::placeByOrderingId(items);
        // Each placed item carries its hit number back into the group.
        for (size_t i = 0; i < placed.size(); ++i)
            group.hits[i] = placed[i].hit;
    }
    return groups;
}
