#include "RoundCopies.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace RoundCopies {

namespace {

// What a round shows; empty when it has no date added to tell it by.
QString contentOf(const SyncObjects::Archive &round)
{
    if (!round.addedDate.isValid())
        return {};
    return QStringList { round.title, round.subtitle, round.info,
        QString::number(round.addedDate.toMSecsSinceEpoch()) }
        .join(QChar(0x1f));
}

// Created later first.
bool createdLater(const SyncObjects::Archive *a, const SyncObjects::Archive *b)
{
    return SyncObjects::createdLater(a->createdAt, a->id, b->createdAt, b->id);
}

} // namespace

std::set<QString> extraCopies(const std::vector<SyncObjects::Archive> &rounds)
{
    std::vector<const SyncObjects::Archive *> newestFirst;
    newestFirst.reserve(rounds.size());
    for (const SyncObjects::Archive &round : rounds)
        newestFirst.push_back(&round);
    std::sort(newestFirst.begin(), newestFirst.end(), createdLater);

    // The rounds kept so far: by archive id, and by content (whether one
    // without an archive id shows it, and whether any does).
    QSet<QString> keptIds;
    QHash<QString, bool> keptContent; // content -> kept without an archive id
    std::set<QString> extra;
    for (const SyncObjects::Archive *round : newestFirst) {
        const QString content = contentOf(*round);
        const auto sameContent = keptContent.constFind(content);
        const bool copy = round->archiveId.isEmpty() ? !content.isEmpty() && sameContent != keptContent.cend()
                                                     : keptIds.contains(round->archiveId)
                || (!content.isEmpty() && sameContent != keptContent.cend() && sameContent.value());
        if (copy) {
            extra.insert(round->id);
            continue;
        }
        if (!round->archiveId.isEmpty())
            keptIds.insert(round->archiveId);
        if (!content.isEmpty())
            keptContent[content] = keptContent.value(content) || round->archiveId.isEmpty();
    }
    return extra;
}

} // namespace RoundCopies
