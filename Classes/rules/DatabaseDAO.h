#pragma once

#include "BookItemTextIndex.h"
#include "LegacyRecords.h"
#include "RuleHits.h"
#include "RulesContent.h"
#include "RuleSearchIndex.h"
#include "RulesStore.h"

#include <QFlags>
#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The only reader and writer of one module's content store. Its writers
// take the objects of the 2023 JSON feed; its readers hand out plain values.
// Reads named "all..." (except allImages) give nothing, not an empty list,
// when nothing matches. Every failed read or save is reported as
// "ERROR: <description>"; a failed read gives nothing.
class DatabaseDAO
{
public:
    explicit DatabaseDAO(std::shared_ptr<RulesStore> context);

    // The store (the module's context) this object works on.
    std::shared_ptr<RulesStore> managedObjectContext() const { return m_context; }
    void setManagedObjectContext(std::shared_ptr<RulesStore> context) { m_context = std::move(context); }

    // The feed's two converters.
    // Text stays text; anything else gives "".
    static QString safeStringFrom(const QJsonValue &value);
    // Text gives its leading integer (0 without one); anything else stays as
    // it is (a number stays a number, nothing stays nothing).
    static QJsonValue safeIntNumberFrom(const QJsonValue &value);

    // True for a bare file name: content names files in the cache and
    // package folders, never a path.
    static bool isBaseFileName(const QString &name);

    // ---- reads ----
    std::optional<std::vector<rules::Location>> allLocations();
    std::optional<rules::Location> locationByName(const QString &name);
    std::optional<std::vector<rules::BookItem>> allBookItems();
    std::optional<rules::BookItem> bookItemForId(qint64 id);
    std::vector<rules::BookItem> bookItemsForLocation(const rules::Location &location);
    std::optional<std::vector<rules::Subtitle>> allSubtitles();
    std::optional<rules::Subtitle> subTitleForId(const QString &id);
    std::optional<std::vector<rules::QuickReliefItem>> allHorizontals();
    std::optional<std::vector<rules::QuickReliefItem>> allVerticals();
    std::optional<rules::QuickReliefItem> quickReliefItemById(qint64 id, bool isHorizontal);
    std::optional<std::vector<rules::Combination>> allCombinations();
    std::optional<rules::Combination> getCombinationByVerticalId(qint64 verticalId, qint64 horizontalId);
    std::optional<rules::Button> buttonForId(qint64 id);
    QStringList allImages();

    // The rule-item fields a text search looks in.
    enum SearchField {
        TitleStroke = 0x1,
        TextStroke = 0x2,
        TitleMatch = 0x4,
        TextMatch = 0x8,
    };
    Q_DECLARE_FLAGS(SearchFields, SearchField)

    // The rule items, in ascending id order, where one of the fields is
    // present and contains the text, ignoring case (Unicode case folding).
    // The text is matched literally: no character of it is a wildcard. An
    // empty text matches every present field. The hits come as list rows;
    // bookItemForPk reads the one that is opened.
    std::vector<rules::BookItemSummary> searchBookItems(const QString &text, SearchFields fields);
    // The rule items, in ascending id order, where the translation of one
    // of the fields, tried in the given order, contains the text, ignoring
    // case. Empty translations and an empty text never match.
    // translationStamp names the translation's texts (Localization's
    // fingerprint): with one, the search answers from the search index
    // kept under Caches once a worker indexed those texts (it is asked to
    // here, and then calls `translate` on its thread); until then, and
    // without a stamp, it reads every rule.
    std::vector<rules::BookItemSummary> searchTranslatedBookItems(const QString &text,
        const std::vector<SearchField> &order, const std::function<QString(const QString &)> &translate,
        const QByteArray &translationStamp = {});
    // The same searches answered from the search index alone: nothing
    // when it is not ready for the store's content (or, translated, for
    // translationStamp), which a worker is then asked to prepare. Only the
    // read of every rule that the searches above fall back to can answer
    // then, and that takes long for a large store.
    std::optional<std::vector<rules::BookItemSummary>> searchBookItemsInIndex(
        const QString &text, SearchFields fields);
    std::optional<std::vector<rules::BookItemSummary>> searchTranslatedBookItemsInIndex(const QString &text,
        const std::vector<SearchField> &order, const std::function<QString(const QString &)> &translate,
        const QByteArray &translationStamp);
    // The same searches from the search index as hits, whose rows are read
    // only when shown: a key press then costs the rows on screen, not the
    // number of hits. Nothing when the index is not ready, as above.
    std::optional<RuleHits> searchHitsInIndex(const QString &text, SearchFields fields);
    std::optional<RuleHits> searchTranslatedHitsInIndex(const QString &text, const std::vector<SearchField> &order,
        const std::function<QString(const QString &)> &translate, const QByteArray &translationStamp);
    // Opens the search index ahead of a first key press; when it is not
    // ready, a worker is asked to prepare it (as a search would ask).
    // True when it is ready.
    bool openSearchIndex(const std::function<QString(const QString &)> &translate = {},
        const QByteArray &translationStamp = {});
    // The same searches answered by reading every rule, never from the
    // search index (nor do they ask for it, or take the rows its builder
    // read ahead for the next key press).
    std::vector<rules::BookItemSummary> scanBookItems(const QString &text, SearchFields fields);
    std::vector<rules::BookItemSummary> scanTranslatedBookItems(const QString &text,
        const std::vector<SearchField> &order, const std::function<QString(const QString &)> &translate);
    // The same as hits that share the read's rows instead of copying them
    // (thousands of rows cost a search more than reading them did).
    RuleHits scanHits(const QString &text, SearchFields fields);
    RuleHits scanTranslatedHits(const QString &text, const std::vector<SearchField> &order,
        const std::function<QString(const QString &)> &translate);
    // Every rule item as a list row, in ascending id order; nothing when
    // there is none.
    std::optional<std::vector<rules::BookItemSummary>> allBookItemSummaries();
    // The whole item of a row (kept until the store changes); nothing when
    // it is gone.
    std::optional<rules::BookItem> bookItemForPk(qint64 pk);

    // ---- writes (each saves; a failed save gives nothing) ----
    bool createLocation(const QJsonValue &location);
    std::optional<rules::BookItem> createBookItem(const QJsonObject &item, const rules::Location &location);
    std::optional<rules::Subtitle> createSubTitle(const QJsonValue &subtitle);
    std::optional<rules::Combination> createCombination(const QJsonObject &combination);
    std::optional<rules::QuickReliefItem> createReliefItem(const QJsonObject &axisItem, bool isHorizontal);
    std::optional<rules::Button> createButton(const QString &key, const QString &value);
    // Legacy import: the combinations of one axis record, stored once its
    // axis items and the rule items exist. Each gets its result, the rule
    // item with its rule number, the vertical and horizontal items with its
    // numbers, and belongs to the record's axis item (which therefore is its
    // item on that axis); each is saved on its own. The result is that axis
    // item; nothing when the store has none with the record's id (the
    // combinations are stored all the same) or a save failed.
    std::optional<rules::QuickReliefItem> updateReliefItemWithCombinations(
        const ReliefItem &record, bool isHorizontal);

    // Batch deletes, all or nothing; false (reported) when one failed.
    bool clearLocations();
    bool clearCombinations();

    // ---- diagnostics ----
    // "Error occured : old[<old>] - new[<new>]" on the console and in the
    // error log.
    static void showError(const QString &oldValue, const QString &newValue);
    // Compares a stored rule item with the legacy record it was made from
    // and reports each difference through showError (the record's value
    // first), in this order: id, stroke title, match title, stroke text,
    // match text, stroke picture text, location name, icon, subtitle id
    // (of the store's subtitle with the record's subtitle id) and that
    // subtitle's label. A missing text counts as empty. The number of
    // differences reported.
    int bookItemErrorCheck(const rules::BookItem &item, const BookItemBase &oldBookItem);

private:
    std::vector<rules::BookItem> loadBookItems(
        const char *where, const std::function<void(RulesStore::Statement &)> &bind, bool *failed = nullptr);
    std::optional<qint64> insertBookItem(const QJsonObject &item, qint64 locationPk);
    std::optional<qint64> insertSubtitle(const QJsonValue &subtitle);
    std::optional<qint64> insertReliefItem(const QJsonObject &axisItem, bool isHorizontal);
    // The row of the first rule item with the id, if any.
    std::optional<qint64> bookItemPkForId(qint64 id);
    std::optional<std::vector<rules::QuickReliefItem>> reliefItems(bool isHorizontal);
    std::optional<std::vector<rules::Combination>> loadCombinations(
        const char *sql, const std::function<void(RulesStore::Statement &)> &bind);
    std::shared_ptr<BookItemTextIndex> textIndex();
    // The store's search index file when one is ready for the store's
    // content; otherwise none, a worker is asked to build it, and the
    // search reads every rule meanwhile. The worker indexes the
    // translations under translationStamp when one is given.
    std::shared_ptr<RuleSearchIndex> searchIndex(
        const std::function<QString(const QString &)> &translate = {}, const QByteArray &translationStamp = {});
    std::vector<rules::BookItemSummary> summariesOfHits(RuleSearchIndex &index, const std::vector<qint64> &hits);
    // The whole items at these index positions, in that order; nothing when
    // a read failed.
    std::optional<std::vector<rules::BookItem>> indexedBookItems(
        BookItemTextIndex &index, const std::vector<size_t> &positions);

    std::shared_ptr<RulesStore> m_context;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(DatabaseDAO::SearchFields)
