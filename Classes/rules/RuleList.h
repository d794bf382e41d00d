#pragma once

#include "RulesContent.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <vector>

class DatabaseDAO;

// The list logic of one location's rules and of the videos list, free of
// screens. Any thread may call it with a DAO it owns.
class RuleList
{
public:
    struct Section
    {
        // The section key: the subtitle id as "%d", or (videos list) the
        // location's label as stored.
        QString key;
        std::vector<rules::BookItemSummary> items;
    };

    // The items of the location (non-zero id, location name equal), grouped
    // by the number of their subtitle id ("07" and "7" are one id);
    // sections in ascending order of those numbers, only for numbers that
    // are the id of a stored subtitle, keyed "%d". 2023 edition: each group
    // in ordering-id placement.
    static std::vector<Section> locationSections(const std::vector<rules::BookItemSummary> &items,
        const QString &locationName, const QSet<qint64> &subtitleIds, bool edition2023);

    // The label of each subtitle id by its number ("07" and "7" are one
    // id): where several records share a number, the one stored first.
    static QHash<qint64, QString> subtitleLabels(const std::vector<rules::Subtitle> &subtitles);

    // The items that have a video, grouped by location label in the order of
    // each group's first item.
    static std::vector<Section> videoSections(
        const std::vector<rules::BookItemSummary> &items, const QVariantMap &videos);

    // Every item of the sections, in order.
    static std::vector<rules::BookItemSummary> allItems(const std::vector<Section> &sections);

    // The search of a location's list: 2019 edition, ignoring case, stroke
    // play (2) in the stroke title and text, match play (1) only in the match
    // title and text, an empty text matching every present field; 2023
    // edition, the translations ignoring case, in the order of the locations
    // search, an empty text matching nothing. Other game types find nothing.
    static std::vector<rules::BookItemSummary> search(DatabaseDAO &dao, bool edition2023, int gameType,
        const QString &text, const std::function<QString(const QString &)> &translate);

    // The packaged video of an item: the "videos" entry "<name>.<extension>"
    // (exactly one dot, a bare file name) as a path in the package's Videos
    // folder; empty when there is none.
    static QString videoPath(const QVariantMap &videos, qint64 itemId);
};
