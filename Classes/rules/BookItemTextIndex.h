#pragma once

#include "RulesContent.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class RulesStore;

// What the rule search looks in and what its result list shows, for every
// rule item of a store in id order: the row (id, titles, icon, location,
// subtitle) and the four texts folded for the case-insensitive search.
// Built from one query without pictures and kept by the store until its
// content changes, so a search on every key press needs no pass over the
// store. The page texts as stored (the 2023 edition searches their
// translations) are read on the first such search; whole items read for an
// entry are kept beside it.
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
        QString folded[4];
        quint8 present = 0; // bit i: field i is not NULL
    };

    // Reads the index of a store; nothing when the read failed.
    static std::shared_ptr<BookItemTextIndex> build(RulesStore &store);

    const std::vector<Entry> &entries() const { return m_entries; }

    // Positions of the entries where one of the fields (a mask of 1 << Field)
    // is present and contains the text, ignoring case. The text is matched
    // literally; an empty text matches every present field.
    std::vector<size_t> search(const QString &text, unsigned fields) const;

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
    const QString &stored(size_t position, Field field) const;
    bool readPageTexts(RulesStore &store);

    std::vector<Entry> m_entries;
    std::vector<PageTexts> m_pageTexts; // empty until read
    std::vector<std::optional<rules::BookItem>> m_items;
};
