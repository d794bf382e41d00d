#pragma once

#include "RulesContent.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RulesStore;

// What the rule search's result list shows, for every rule item of a store
// in id order: the row (id, titles, icon, location, subtitle). Built from
// one query without texts or pictures and kept by the store until its
// content changes. It also answers a search by reading every rule, for when
// the search index (RuleSearchIndex) cannot be used: the folded texts and
// the page texts as stored (the 2023 edition searches their translations)
// are read on the first such search. Whole items read for an entry are kept
// beside it.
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
    // is present and contains the text, ignoring case. The text is matched
    // literally; an empty text matches every present field. Nothing when
    // the texts could not be read.
    std::optional<std::vector<size_t>> search(RulesStore &store, const QString &text, unsigned fields);

    // Positions of the entries where the translation of one of the fields,
    // tried in the given order, contains the text exactly (case-sensitive).
    // An empty translation never matches; an empty text matches nothing.
    using Translator = std::function<QString(const QString &key)>;
    // Nothing when the page texts could not be read.
    std::optional<std::vector<size_t>> searchTranslated(
        RulesStore &store, const QString &text, const std::vector<Field> &order, const Translator &translate);

    // The whole item of an entry, once read.
    std::optional<rules::BookItem> &item(size_t position) { return m_items[position]; }

private:
    struct PageTexts
    {
        QString text_stroke;
        QString text_match;
    };
    struct FoldedTexts
    {
        QString folded[4];
        quint8 present = 0; // bit i: field i is not NULL
    };
    const QString &stored(size_t position, Field field) const;
    bool readPageTexts(RulesStore &store);
    bool readFoldedTexts(RulesStore &store);
    // Sizes the item slots and maps the pks.
    void finish();

    std::vector<Entry> m_entries;
    QHash<qint64, size_t> m_positions; // by pk
    std::vector<PageTexts> m_pageTexts; // empty until read
    std::vector<FoldedTexts> m_folded; // empty until read
    std::vector<std::optional<rules::BookItem>> m_items;
};
