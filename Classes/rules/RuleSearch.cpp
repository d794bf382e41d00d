#include "RuleSearch.h"

#include "DatabaseDAO.h"
#include "RulesYearManager.h"

namespace {

constexpr int kStrokePlay = 2;
constexpr int kMatchPlay = 1;

} // namespace

std::vector<rules::BookItemSummary> RuleSearch::search(DatabaseDAO &dao, int edition, int gameType,
    const QString &text, const Translator &translate, const QByteArray &translationStamp)
{
    if (gameType != kStrokePlay && gameType != kMatchPlay)
        return {};
    if (edition == RulesYearManager::kEdition2023) {
        std::vector<DatabaseDAO::SearchField> order { DatabaseDAO::TitleStroke, DatabaseDAO::TextStroke };
        if (gameType == kMatchPlay)
            order.insert(order.end(), { DatabaseDAO::TitleMatch, DatabaseDAO::TextMatch });
        return dao.searchTranslatedBookItems(text, order, translate, translationStamp);
    }
    DatabaseDAO::SearchFields fields = DatabaseDAO::TitleStroke | DatabaseDAO::TextStroke;
    if (gameType == kMatchPlay)
        fields |= DatabaseDAO::TitleMatch | DatabaseDAO::TextMatch;
    return dao.searchBookItems(text, fields);
}

std::vector<RuleSearch::Group> RuleSearch::groupByLocation(const std::vector<rules::BookItemSummary> &items)
{
    std::vector<Group> groups;
    for (const rules::BookItemSummary &item : items) {
        const QString label = item.location ? item.location->label : QString();
        auto group = std::find_if(
            groups.begin(), groups.end(), [&](const Group &g) { return g.location.label == label; });
        if (group == groups.end()) {
            groups.push_back(Group { item.location.value_or(rules::Location {}), {} });
            group = groups.end() - 1;
        }
        group->items.push_back(item);
    }
    return groups;
}

QString RuleSearch::rowTitle(const rules::BookItemSummary &item, int gameType, const Translator &translate)
{
    if (gameType != kStrokePlay && !item.title_match.isEmpty()) {
        const QString match = translate(item.title_match);
        if (!match.isEmpty() && match != item.title_match)
            return match;
    }
    return translate(item.title_stroke);
}
