#include "BookItemTextIndex.h"

#include "CaseFolding.h"
#include "ContentRows.h"
#include "RulesStore.h"

namespace {

const char *const kOrder = " ORDER BY b.id, b.pk";

} // namespace

const QString &BookItemTextIndex::stored(size_t position, Field field) const
{
    switch (field) {
    case TitleStroke:
        return m_entries[position].summary.title_stroke;
    case TextStroke:
        return m_pageTexts[position].text_stroke;
    case TitleMatch:
        return m_entries[position].summary.title_match;
    case TextMatch:
        break;
    }
    return m_pageTexts[position].text_match;
}

bool BookItemTextIndex::readPageTexts(RulesStore &store)
{
    if (!m_pageTexts.empty() || m_entries.empty())
        return true;
    RulesStore::Statement st = store.prepare(
        (QByteArray("SELECT b.pk, b.text_stroke, b.text_match FROM bookitem b") + kOrder).constData());
    std::vector<PageTexts> texts;
    texts.reserve(m_entries.size());
    while (st.next() && texts.size() < m_entries.size()) {
        // The rows come in the index's order; a row the index does not know
        // (written meanwhile) means the index is stale and gives up.
        if (st.int64(0) != m_entries[texts.size()].summary.pk)
            return false;
        texts.push_back(PageTexts { st.text(1), st.text(2) });
    }
    if (st.failed() || texts.size() != m_entries.size())
        return false;
    m_pageTexts = std::move(texts);
    return true;
}

bool BookItemTextIndex::readFoldedTexts(RulesStore &store)
{
    if (!m_folded.empty() || m_entries.empty())
        return true;
    RulesStore::Statement st = store.prepare(
        (QByteArray("SELECT b.pk, b.title_stroke, b.text_stroke, b.title_match, b.text_match FROM bookitem b")
            + kOrder)
            .constData());
    std::vector<FoldedTexts> texts;
    texts.reserve(m_entries.size());
    while (st.next() && texts.size() < m_entries.size()) {
        if (st.int64(0) != m_entries[texts.size()].summary.pk)
            return false;
        FoldedTexts &folded = texts.emplace_back();
        for (int field = 0; field < 4; ++field) {
            if (st.isNull(field + 1))
                continue;
            folded.present |= quint8(1u << field);
            folded.folded[field] = CaseFolding::folded(st.text(field + 1));
        }
    }
    if (st.failed() || texts.size() != m_entries.size())
        return false;
    m_folded = std::move(texts);
    return true;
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
    if (!st.isValid())
        return nullptr;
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
    if (!readFoldedTexts(store))
        return std::nullopt;
    const QString needle = CaseFolding::folded(text);
    std::vector<size_t> hits;
    for (size_t i = 0; i < m_folded.size(); ++i) {
        const FoldedTexts &entry = m_folded[i];
        const unsigned candidates = entry.present & fields;
        for (int field = 0; field < 4; ++field) {
            if ((candidates & (1u << field)) && entry.folded[field].contains(needle, Qt::CaseSensitive)) {
                hits.push_back(i);
                break;
            }
        }
    }
    return hits;
}

std::optional<std::vector<size_t>> BookItemTextIndex::searchTranslated(
    RulesStore &store, const QString &text, const std::vector<Field> &order, const Translator &translate)
{
    std::vector<size_t> hits;
    if (text.isEmpty())
        return hits;
    if (!readPageTexts(store))
        return std::nullopt;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        for (Field field : order) {
            const QString &key = stored(i, field);
            if (key.isEmpty())
                continue;
            const QString translated = translate(key);
            if (!translated.isEmpty() && translated.contains(text, Qt::CaseSensitive)) {
                hits.push_back(i);
                break;
            }
        }
    }
    return hits;
}
