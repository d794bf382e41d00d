/*
 * Routes rule searches by edition and game type to the DAO: the 2023 edition searches translations
 * field by field in a fixed order, other editions search stored text over a flag set of the same
 * fields. Game types other than stroke (2) and match (1) get an empty result up front; the index
 * variants then return an engaged empty result, so a caller does not read it as an index that is
 * not ready. It also groups results by location label and picks a row's title through the
 * translator.
 */
#include "RuleSearch.h"

#include "DatabaseDAO.h"
#include "RulesYearManager.h"

namespace {

constexpr int kStrokePlay = 2;
constexpr int kMatchPlay = 1;

} // namespace

namespace {

// The fields of a game type, in the order the 2023 search tries them.
std::vector<DatabaseDAO::SearchField> fieldOrder(int gameType)
{
    // Stroke title and text always come first; match play adds the match title and text after
    // them.
    std::vector<DatabaseDAO::SearchField> order { DatabaseDAO::TitleStroke, DatabaseDAO::TextStroke };
    if (gameType == kMatchPlay)
        order.insert(order.end(), { DatabaseDAO::TitleMatch, DatabaseDAO::TextMatch });
    return order;
}

// The same fields as flags, for the searches that take a set instead of an order.
DatabaseDAO::SearchFields fieldSet(int gameType)
{
    DatabaseDAO::SearchFields fields;
    for (DatabaseDAO::SearchField field : fieldOrder(gameType))
        fields |= field;
    return fields;
}

} // namespace

std::vector<rules::BookItemSummary> RuleSearch::search(DatabaseDAO &dao, int edition, int gameType,
    const QString &text, const Translator &translate, const QByteArray &translationStamp)
{
    if (gameType != kStrokePlay && gameType != kMatchPlay)
        return {};
    if (edition == RulesYearManager::kEdition2023)
        return dao.searchTranslatedBookItems(text, fieldOrder(gameType), translate, translationStamp);
    return dao.searchBookItems(text, fieldSet(gameType));
}

std::vector<rules::BookItemSummary> RuleSearch::searchEveryRule(
    DatabaseDAO &dao, int edition, int gameType, const QString &text, const Translator &translate)
{
    // Built on the hits so both full-scan entry points share one read.
    return hitsOfEveryRule(dao, edition, gameType, text, translate).summaries();
}

RuleHits RuleSearch::hitsOfEveryRule(
    DatabaseDAO &dao, int edition, int gameType, const QString &text, const Translator &translate)
{
    if (gameType != kStrokePlay && gameType != kMatchPlay)
        return {};
    if (edition == RulesYearManager::kEdition2023)
        return dao.scanTranslatedHits(text, fieldOrder(gameType), translate);
    return dao.scanHits(text, fieldSet(gameType));
}

std::optional<std::vector<rules::BookItemSummary>> RuleSearch::searchInIndex(DatabaseDAO &dao, int edition,
    int gameType, const QString &text, const Translator &translate, const QByteArray &translationStamp)
{
    // An engaged empty vector, not nullopt: nullopt means the index is not ready.
    if (gameType != kStrokePlay && gameType != kMatchPlay)
        return std::vector<rules::BookItemSummary> {};
    if (edition == RulesYearManager::kEdition2023)
        return dao.searchTranslatedBookItemsInIndex(text, fieldOrder(gameType), translate, translationStamp);
    return dao.searchBookItemsInIndex(text, fieldSet(gameType));
}

std::optional<RuleHits> RuleSearch::hitsInIndex(DatabaseDAO &dao, int edition, int gameType, const QString &text,
    const Translator &translate, const QByteArray &translationStamp)
{
    if (gameType != kStrokePlay && gameType != kMatchPlay)
        return RuleHits();
    if (edition == RulesYearManager::kEdition2023)
        return dao.searchTranslatedHitsInIndex(text, fieldOrder(gameType), translate, translationStamp);
    return dao.searchHitsInIndex(text, fieldSet(gameType));
}

std::vector<RuleSearch::Group> RuleSearch::groupByLocation(const std::vector<rules::BookItemSummary> &items)
{
    std::vector<Group> groups;
    for (const rules::BookItemSummary &item : items) {
        // A missing location gives a null label, which compares equal to an empty one, so such
        // items share the empty-label group.
        const QString label = item.location ? item.location->label : QString();
        // A linear search over groups per item keeps them in the order of each group's first item.
        auto group = std::find_if(
            groups.begin(), groups.end(), [&](const Group &g) { return g.location.label == label; });
        if (group == groups.end()) {
            // The group keeps its first item's location; a missing one becomes a default Location.
            groups.push_back(Group { item.location.value_or(rules::Location {}), {} });
            group = groups.end() - 1;
        }
        group->items.push_back(item);
    }
    return groups;
}

QString RuleSearch::rowTitle(const rules::BookItemSummary &item, int gameType, const Translator &translate)
{
    // The match title wins only when its translation is non-empty and differs from its key; a key
    // that translates to itself falls back to the stroke title.
    if (gameType != kStrokePlay && !item.title_match.isEmpty()) {
        const QString match = translate(item.title_match);
        if (!match.isEmpty() && match != item.title_match)
            return match;
    }
    return translate(item.title_stroke);
}
