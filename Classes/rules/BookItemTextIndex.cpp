/*
 * Keeps, for each rule item, a summary row read in one joined query, a pk-to-position map and a
 * slot for a whole item read later, and searches the store's texts without keeping them. build()
 * or fromSummaries() fills m_entries and then calls finish(), which sizes m_items and fills
 * m_positions; position(), item() and setItem() rely on both. search() and searchTranslated() both
 * go through readTexts(), which streams the text columns and maps each row's pk to its entry
 * position, then sort the positions they collected.
 */
#include "BookItemTextIndex.h"

#include "CaseFolding.h"
#include "ContentRows.h"
#include "RulesStore.h"

#include <algorithm>

namespace {

// Appended to build()'s query: entries are in id order, with pk breaking ties between equal ids,
// and every position handed out follows that order.
const char *const kOrder = " ORDER BY b.id, b.pk";

} // namespace

bool BookItemTextIndex::readTexts(
    RulesStore &store, const std::function<void(size_t, const RulesStore::Statement &)> &row) const
{
    // An empty index runs no query and reports success, so a search over it gives an empty list.
    if (m_entries.empty())
        return true;
    // In the table's own order: no sort of rows this long.
    RulesStore::Statement st
        = store.prepare("SELECT b.pk, b.title_stroke, b.text_stroke, b.title_match, b.text_match FROM bookitem b");
    // Counts the rows seen. Together with the unknown-pk check below, a count equal to the entries
    // means each entry's row is still in the store; fewer means a row was deleted after the index
    // was built.
    size_t rows = 0;
    while (st.next()) {
        // A row the index does not know (written meanwhile) means the
        // index is stale and gives up.
        const auto position = m_positions.constFind(st.int64(0));
        if (position == m_positions.constEnd())
            return false;
        // The position comes from the pk map, so `row` gets the entry's index even though rows
        // arrive in table order rather than id order.
        row(*position, st);
        ++rows;
    }
    return !st.failed() && rows == m_entries.size();
}

std::shared_ptr<BookItemTextIndex> BookItemTextIndex::build(RulesStore &store)
{
    auto index = std::make_shared<BookItemTextIndex>();
    RulesStore::Statement st = store.prepare(
        (QByteArray("SELECT b.pk, b.id, b.ordering_id, b.iconfile, b.title_stroke, b.title_match,"
                    " l.pk, l.name, l.label, l.backgroundcolor, l.iconfile, s.pk, s.id, s.label"
                    " FROM bookitem b LEFT JOIN location l ON l.pk = b.location_pk"
                    " LEFT JOIN subtitle s ON s.pk = b.subtitle_pk")
            + kOrder)
            .constData());
    // A query that did not prepare gives no index, and textIndex() then caches nothing.
    if (!st.isValid())
        return nullptr;
    // Room for every row at once: a list grown step by step would touch
    // twice its memory, which costs more than reading the rows.
    RulesStore::Statement count = store.prepare("SELECT count(*) FROM bookitem");
    // A failed or negative count only skips the reservation; the entries still grow as rows come.
    if (count.next())
        index->m_entries.reserve(size_t(std::max<qint64>(0, count.int64(0))));
    // The few locations and subtitles are read once and shared.
    QHash<qint64, rules::Location> locations;
    QHash<qint64, rules::Subtitle> subtitles;
    while (st.next()) {
        rules::BookItemSummary &summary = index->m_entries.emplace_back().summary;
        summary.pk = st.int64(0);
        summary.id = st.integer(1);
        summary.ordering_id = st.integer(2);
        summary.iconfile = st.text(3);
        summary.title_stroke = st.text(4);
        summary.title_match = st.text(5);
        // Column 6 is the joined location's pk; a null means no location, which leaves
        // summary.location empty. Columns 6 to 10 are the five that locationFrom reads.
        if (!st.isNull(6)) {
            auto found = locations.constFind(st.int64(6));
            if (found == locations.constEnd())
                found = locations.insert(st.int64(6), rules::locationFrom(st, 6));
            summary.location = *found;
        }
        if (!st.isNull(11)) {
            auto found = subtitles.constFind(st.int64(11));
            if (found == subtitles.constEnd())
                found = subtitles.insert(
                    st.int64(11), rules::Subtitle { st.int64(11), st.text(12), st.text(13) });
            summary.subtitle = *found;
        }
    }
    // A read that stopped with an error discards the partly filled index instead of returning one
    // that lacks rows.
    if (st.failed())
        return nullptr;
    index->finish();
    return index;
}

std::shared_ptr<BookItemTextIndex> BookItemTextIndex::fromSummaries(std::vector<rules::BookItemSummary> rows)
{
    auto index = std::make_shared<BookItemTextIndex>();
    index->m_entries.reserve(rows.size());
    for (rules::BookItemSummary &row : rows)
        index->m_entries.push_back(Entry { std::move(row) });
    index->finish();
    return index;
}

void BookItemTextIndex::setItem(size_t position, rules::BookItem item)
{
    // position must be below entries().size(): m_items is sized in finish() and indexed without a
    // check. A second call replaces the item already held there.
    m_items[position] = std::make_unique<rules::BookItem>(std::move(item));
}

void BookItemTextIndex::finish()
{
    m_items.resize(m_entries.size());
    m_positions.reserve(qsizetype(m_entries.size()));
    for (size_t i = 0; i < m_entries.size(); ++i)
        m_positions.insert(m_entries[i].summary.pk, i);
}

std::optional<size_t> BookItemTextIndex::position(qint64 pk) const
{
    const auto found = m_positions.constFind(pk);
    if (found == m_positions.constEnd())
        return std::nullopt;
    return *found;
}

std::optional<std::vector<size_t>> BookItemTextIndex::search(
    RulesStore &store, const QString &text, unsigned fields)
{
    const QString needle = CaseFolding::folded(text);
    std::vector<size_t> hits;
    const bool read = readTexts(store, [&](size_t position, const RulesStore::Statement &st) {
        // Field f sits in column f + 1, so for fields = 0b0101 only TitleStroke (column 1) and
        // TitleMatch (column 3) are tried. The first field that matches adds the position once and
        // ends that row.
        for (int field = 0; field < 4; ++field) {
            if ((fields & (1u << field)) && !st.isNull(field + 1)
                && CaseFolding::folded(st.text(field + 1)).contains(needle, Qt::CaseSensitive)) {
                hits.push_back(position);
                return;
            }
        }
    });
    if (!read)
        return std::nullopt;
    // Rows come in table order, which need not be id order; sorting puts the positions back in
    // entry order.
    std::sort(hits.begin(), hits.end());
    return hits;
}

std::optional<std::vector<size_t>> BookItemTextIndex::searchTranslated(
    RulesStore &store, const QString &text, const std::vector<Field> &order, const Translator &translate)
{
    std::vector<size_t> hits;
    if (text.isEmpty())
        return hits;
    const QString needle = CaseFolding::folded(text);
    const bool read = readTexts(store, [&](size_t position, const RulesStore::Statement &st) {
        for (Field field : order) {
            // The titles are in the entry already.
            const rules::BookItemSummary &summary = m_entries[position].summary;
            // TitleStroke and TitleMatch come from the summary. The two text fields come from the
            // row, in column field + 1: TextStroke in 2, TextMatch in 4.
            const QString key = field == TitleStroke ? summary.title_stroke
                : field == TitleMatch                ? summary.title_match
                                                     : st.text(int(field) + 1);
            if (key.isEmpty())
                continue;
            const QString translated = translate(key);
            if (!translated.isEmpty() && CaseFolding::folded(translated).contains(needle, Qt::CaseSensitive)) {
                hits.push_back(position);
                return;
            }
        }
    });
    if (!read)
        return std::nullopt;
    std::sort(hits.begin(), hits.end());
    return hits;
}
