#pragma once

#include "RulesContent.h"
#include "RulesStore.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What the rule search's result list shows, for every rule item of a store
// in id order: the row (id, titles, icon, location, subtitle). Built from
// one query without texts or pictures and kept by the store until its
// content changes. It also answers a search by reading every rule, for when
// the search index (RuleSearchIndex) cannot be used: each such search reads
// the texts again, one rule at a time, and keeps none of them, so that even
// a store of a hundred thousand rules costs a search no more memory than
// one rule's texts (memory first touched costs more than reading the texts
// again). Whole items read for an entry are kept beside it.
//
// Used on the thread that owns its store.
class BookItemTextIndex
{
public:
    // Field numbers, in the order of DatabaseDAO::SearchField's bits.
    enum Field { TitleStroke = 0, TextStroke = 1, TitleMatch = 2, TextMatch = 3 };

    struct Entry
    {
        rules::BookItemSummary summary;
    };

    // Reads the index of a store; nothing when the read failed.
    static std::shared_ptr<BookItemTextIndex> build(RulesStore &store);
    // The index of rows read elsewhere (the search index's copy of them),
    // in id order.
    static std::shared_ptr<BookItemTextIndex> fromSummaries(std::vector<rules::BookItemSummary> rows);

    const std::vector<Entry> &entries() const { return m_entries; }

    // The position of the entry of a pk; nothing when there is none.
    std::optional<size_t> position(qint64 pk) const;

    // Positions of the entries where one of the fields (a mask of 1 << Field)
    // is present and contains the text, ignoring case, in ascending order.
    // The text is matched literally; an empty text matches every present
    // field. Nothing when the texts could not be read (or the store holds
    // rules this index does not know).
    std::optional<std::vector<size_t>> search(RulesStore &store, const QString &text, unsigned fields);

    // Positions of the entries where the translation of one of the fields,
    // tried in the given order, contains the text, ignoring case.
    // An empty translation never matches; an empty text matches nothing.
    using Translator = std::function<QString(const QString &key)>;
    // Nothing when the page texts could not be read.
    std::optional<std::vector<size_t>> searchTranslated(
        RulesStore &store, const QString &text, const std::vector<Field> &order, const Translator &translate);

    // The whole item of an entry once read, else null.
    const rules::BookItem *item(size_t position) const { return m_items[position].get(); }
    void setItem(size_t position, rules::BookItem item);

private:
    // Calls `row` with the entry's position for every rule's texts (the
    // columns of Field + 1), in the store's order; false when the texts
    // could not be read or name a rule this index does not know.
    bool readTexts(RulesStore &store, const std::function<void(size_t, const RulesStore::Statement &)> &row) const;
    // Sizes the item slots and maps the pks.
    void finish();

    std::vector<Entry> m_entries;
    QHash<qint64, size_t> m_positions; // by pk
    // A slot per entry, empty until the item is read: most never are.
    std::vector<std::unique_ptr<rules::BookItem>> m_items;
};
