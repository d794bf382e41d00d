// Feeds arbitrary bytes, as the "results" of a find, to the readers of the
// synchronisation's backend objects: archived rounds, their stored files,
// favourite players and clubs.
#include "FuzzSupport.h"
#include "SCArchiveFiles.h"
#include "SyncObjects.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QJsonArray results = QJsonDocument::fromJson(FuzzSupport::bytes(data, size))
                                   .object()
                                   .value(QStringLiteral("results"))
                                   .toArray();
    for (const SyncObjects::Archive &round : SyncObjects::readArchives(results)) {
        if (!SyncObjects::isObjectId(round.id) || !round.updatedAt.isValid())
            __builtin_trap();
    }
    for (const SyncObjects::ArchiveFile &file : SyncObjects::readArchiveFiles(results)) {
        // A stored name only ever gives a valid archive id and the object's
        // own type, so the local path stays inside the archive folder.
        if (const auto local = SyncObjects::localFileOf(file)) {
            if (!SCArchiveFiles::isValidId(local->archiveId) || local->type != file.type
                || !SyncObjects::archiveFileTypes().contains(local->type))
                __builtin_trap();
        }
    }
    for (const SyncObjects::Player &player : SyncObjects::readPlayers(results)) {
        if (!SyncObjects::isObjectId(player.id) || !std::isfinite(player.handicap))
            __builtin_trap();
    }
    for (const SyncObjects::ClubFavourite &club : SyncObjects::readClubs(results)) {
        if (!club.clubId.isEmpty() && !SyncObjects::isObjectId(club.clubId))
            __builtin_trap();
    }
    return 0;
}
