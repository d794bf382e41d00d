/*
 * Walks the rounds newest first and keeps the first round seen of each archive id or content;
 * every later match is recorded as a copy of that kept round. Three tables hold the kept rounds:
 * by archive id, by content over all rounds, and by content over rounds without an archive id. A
 * round with an archive id looks for a content match only among rounds without one, so two rounds
 * carrying different archive ids are never matched by content.
 */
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
    // The fields are joined by the 0x1f control character, so "ab" + "c" and "a" + "bc" give
    // different texts; the date is in milliseconds since the epoch.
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

std::map<QString, QString> keptFor(const std::vector<SyncObjects::Archive> &rounds)
{
    std::vector<const SyncObjects::Archive *> newestFirst;
    newestFirst.reserve(rounds.size());
    for (const SyncObjects::Archive &round : rounds)
        newestFirst.push_back(&round);
    // Newest first, so the round kept for each group is the one created last and the older ones
    // become its copies.
    std::sort(newestFirst.begin(), newestFirst.end(), createdLater);

    // The rounds kept so far: by archive id, by content, and by content
    // among those without an archive id.
    QSet<QString> seen;
    QHash<QString, QString> keptByArchiveId;
    QHash<QString, QString> keptByContent;
    QHash<QString, QString> keptWithoutArchiveId;
    std::map<QString, QString> copies;
    for (const SyncObjects::Archive *round : newestFirst) {
        // A repeated id is skipped outright, so a round listed twice is never recorded as a copy
        // of itself.
        if (seen.contains(round->id))
            continue;
        seen.insert(round->id);
        const QString content = contentOf(*round);
        QString kept;
        if (!round->archiveId.isEmpty())
            kept = keptByArchiveId.value(round->archiveId);
        if (kept.isEmpty() && !content.isEmpty())
            kept = (round->archiveId.isEmpty() ? keptByContent : keptWithoutArchiveId).value(content);
        if (!kept.isEmpty()) {
            copies.emplace(round->id, kept);
            continue;
        }
        // Reached only by a kept round: its archive id and content are registered for the older
        // rounds still to come.
        if (!round->archiveId.isEmpty())
            keptByArchiveId.insert(round->archiveId, round->id);
        if (content.isEmpty())
            continue;
        // The first registration of a content wins, which is the newest round with it.
        if (!keptByContent.contains(content))
            keptByContent.insert(content, round->id);
        if (round->archiveId.isEmpty() && !keptWithoutArchiveId.contains(content))
            keptWithoutArchiveId.insert(content, round->id);
    }
    return copies;
}

std::set<QString> extraCopies(const std::vector<SyncObjects::Archive> &rounds)
{
    std::set<QString> extra;
    for (const auto &[copy, kept] : keptFor(rounds))
        extra.insert(copy);
    return extra;
}

} // namespace RoundCopies
