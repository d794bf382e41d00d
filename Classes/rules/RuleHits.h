#pragma once

#include "RulesContent.h"

#include <memory>
#include <optional>
#include <vector>

class BookItemTextIndex;
class RuleSearchIndex;

// The hits of a rule search as keys, so that a key press costs the rows on
// screen, not the number of hits: a row's summary is made only when the
// row is shown. The hits come from the store's search index (ordinals into
// it) or, until that is ready, from a read of every rule (positions in its
// list of rows, which the hits share rather than copy).
//
// Threads: made on any thread; used on the thread that owns the index
// (the main thread for the screen's searches). A list's rows are not
// changed once read, so the hits may move to another thread with it.
class RuleHits
{
public:
    // A location's hits, in the order the list shows them.
    struct Group
    {
        rules::Location location;
        std::vector<size_t> hits; // positions in match order
    };

    RuleHits() = default;
    // Hits at these ordinals (ascending) of the index.
    RuleHits(std::shared_ptr<RuleSearchIndex> index, std::vector<qint64> ordinals);
    // Hits at these positions (ascending) of a read of every rule.
    RuleHits(std::shared_ptr<const BookItemTextIndex> list, std::vector<size_t> positions);
    // Hits that a read of every rule gave as rows.
    explicit RuleHits(std::vector<rules::BookItemSummary> rows);

    size_t size() const;
    bool empty() const { return size() == 0; }
    qint64 pkAt(size_t hit) const;
    // The row of a hit; nothing when the index can no longer be read.
    std::optional<rules::BookItemSummary> summary(size_t hit) const;
    // Every hit's row in match order (what the rule pager pages through).
    std::vector<rules::BookItemSummary> summaries() const;

    // The hits grouped by their location's label, the groups in the order of
    // their first hit (hits without a location share a group with an empty
    // label); with `placeByOrderingId` (the 2023 edition) each group's hits
    // are placed by their ordering ids.
    std::vector<Group> groups(bool placeByOrderingId) const;

private:
    const rules::Location *locationAt(size_t hit) const;
    std::optional<qint64> locationPkAt(size_t hit) const;
    std::optional<qint64> orderingIdAt(size_t hit) const;

    const rules::BookItemSummary &row(size_t hit) const;

    std::shared_ptr<RuleSearchIndex> m_index;
    std::vector<qint64> m_ordinals;
    std::shared_ptr<const BookItemTextIndex> m_list;
    std::vector<size_t> m_positions;
};
