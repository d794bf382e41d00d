/*
 * Builds the rule list's sections and lookups from book item summaries, and runs the edition's
 * search through DatabaseDAO. Sections group items either by subtitle number within one location,
 * or by location label for items that have a video; allItems flattens sections back into one list.
 * Subtitle ids are compared as numbers and video keys as decimal text, not as stored strings.
 */
#include "RuleList.h"

#include "Bundle.h"
#include "DatabaseDAO.h"
#include "NumberText.h"
#include "RuleSearch.h"

#include <QFileInfo>

#include <map>

std::vector<RuleList::Section> RuleList::locationSections(const std::vector<rules::BookItemSummary> &items,
    const QString &locationName, const QSet<qint64> &subtitleIds, bool edition2023)
{
    // Keyed by the number: a subtitle id stored as "07" is the id 7.
    std::map<qint64, std::vector<rules::BookItemSummary>> groups;
    for (const rules::BookItemSummary &item : items) {
        // Items with no id, id 0, no location, or another location's name are left out.
        if (item.id.value_or(0) == 0 || !item.location || item.location->name != locationName)
            continue;
        groups[NumberText::integerValue(item.subtitle ? item.subtitle->id : QString())].push_back(item);
    }
    std::vector<Section> sections;
    // The map yields sections in ascending subtitle number. Only numbers in subtitleIds become
    // sections, and the other groups' items are dropped.
    for (auto &[number, group] : groups) {
        if (!subtitleIds.contains(number))
            continue;
        sections.push_back(Section {
            QString::number(number), edition2023 ? RuleSearch::placeByOrderingId(group) : std::move(group) });
    }
    return sections;
}

QHash<qint64, QString> RuleList::subtitleLabels(const std::vector<rules::Subtitle> &subtitles)
{
    QHash<qint64, QString> labels;
    QHash<qint64, qint64> firstPk;
    for (const rules::Subtitle &subtitle : subtitles) {
        const qint64 number = NumberText::integerValue(subtitle.id);
        const auto first = firstPk.constFind(number);
        // For each number, the subtitle with the lowest pk wins whatever the order: "07" with pk 5
        // and "7" with pk 3 give the label of pk 3. On equal pks the later subtitle wins.
        if (first != firstPk.cend() && *first < subtitle.pk)
            continue;
        firstPk.insert(number, subtitle.pk);
        labels.insert(number, subtitle.label);
    }
    return labels;
}

std::vector<RuleList::Section> RuleList::videoSections(
    const std::vector<rules::BookItemSummary> &items, const QVariantMap &videos)
{
    std::vector<Section> sections;
    for (const rules::BookItemSummary &item : items) {
        if (!item.id || !videos.contains(QString::number(*item.id)))
            continue;
        const QString label = item.location ? item.location->label : QString();
        // Sections keep the order in which their label is first met. Items without a location
        // share the section with an empty label.
        auto section = std::find_if(
            sections.begin(), sections.end(), [&](const Section &s) { return s.key == label; });
        if (section == sections.end()) {
            sections.push_back(Section { label, {} });
            section = sections.end() - 1;
        }
        section->items.push_back(item);
    }
    return sections;
}

std::vector<rules::BookItemSummary> RuleList::allItems(const std::vector<Section> &sections)
{
    std::vector<rules::BookItemSummary> all;
    for (const Section &section : sections)
        all.insert(all.end(), section.items.begin(), section.items.end());
    return all;
}

std::vector<rules::BookItemSummary> RuleList::search(DatabaseDAO &dao, bool edition2023, int gameType,
    const QString &text, const std::function<QString(const QString &)> &translate)
{
    using Field = DatabaseDAO::SearchField;
    constexpr int kMatchPlay = 1;
    constexpr int kStrokePlay = 2;
    // Game types other than match play (1) and stroke play (2) find nothing.
    if (gameType != kMatchPlay && gameType != kStrokePlay)
        return {};
    if (!edition2023) {
        const DatabaseDAO::SearchFields fields = gameType == kStrokePlay
            ? DatabaseDAO::SearchFields(Field::TitleStroke | Field::TextStroke)
            : DatabaseDAO::SearchFields(Field::TitleMatch | Field::TextMatch);
        return dao.searchBookItems(text, fields);
    }
    // In the 2023 edition the stroke fields are always searched, and match play adds the match
    // fields after them, in this order.
    std::vector<Field> order { Field::TitleStroke, Field::TextStroke };
    if (gameType == kMatchPlay) {
        order.push_back(Field::TitleMatch);
        order.push_back(Field::TextMatch);
    }
    return dao.searchTranslatedBookItems(text, order, translate);
}

QString RuleList::videoPath(const QVariantMap &videos, qint64 itemId)
{
    const QString entry = videos.value(QString::number(itemId)).toString();
    // The entry must be exactly "name.ext". "clip.mp4" looks in the package for Videos/clip with
    // extension mp4, while "a.b.mp4", ".mp4" or a missing entry give an empty path, as does a file
    // that is not there.
    const QStringList parts = entry.split(QLatin1Char('.'));
    // A bare name inside the package: nothing from content may reach another
    // folder.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty() || !DatabaseDAO::isBaseFileName(entry))
        return QString();
    const QString path = Bundle::pathForResource(QStringLiteral("Videos/") + parts[0], parts[1]);
    return QFileInfo(path).isFile() ? path : QString();
}
