#pragma once

#include "ContentReaders.h"
#include "FavouritesOnBackend.h"
#include "ParseClient.h"
#include "SCCourseReferences.h"
#include "SyncAccount.h"
#include "SyncLists.h"
#include "SyncObjects.h"
#include "TaskGroup.h"
#include "ZRDataItem.h"

#include <atomic>
#include <functional>
#include <optional>

class SyncBackend;

// Keeps the favourite players ("favoredPeoples") and the favourite clubs
// ("favoredClubs", with their courses in "favoredPlaces" and the club,
// picture, scorecard and GPS files) of the session's user in step with the
// backend ("User_Favorites_Players", "User_Favorites_Club"). The record
// marks and the rules for what counts as gone are those of ArchiveSync.
//
// A club downloaded through the directory carries the web service's id; the
// upload pass links it to the backend club of that "webtool_club_id" (the
// user's favourite of that club when there is one already), after which it
// carries the backend id and "webtool_club_id", and the backend's copy of
// its courses replaces the directory's: every course is listed once, with
// the same ids on every device.
//
// A favourite is created on the backend once, whenever the app ends: a
// player is known by name, a club by the club it points to, and a pass
// reads the user's favourites once and adopts the one the backend holds (made
// by another device, or by a run here that ended, or lost its answer, before
// the id was noted) instead of making it again. The backend itself keeps one
// favourite per user and key (a unique index): a create sent twice, or by
// two devices at once, is refused the second time and the favourite it holds
// is adopted. A favourite an earlier version made twice shows once on every
// device (FavouriteCopies); one deleted here goes from the backend with every
// copy of it and does not come back. Removing a further copy is never taken
// for the golfer's deletion.
//
// Threads: as ArchiveSync.
class FavouritesSync
{
public:
    using Completion = std::function<void(bool success)>;

    struct Tally
    {
        std::atomic<int> playersCreated { 0 };
        std::atomic<int> playersUpdated { 0 };
        std::atomic<int> playersDownloaded { 0 };
        std::atomic<int> clubsLinked { 0 };
        std::atomic<int> clubsDownloaded { 0 };
        std::atomic<int> recordsRemoved { 0 };
    };

    explicit FavouritesSync(ParseClient &client);
    ~FavouritesSync();
    static FavouritesSync &shared();

    // --- waiting forms
    bool insertFavoritesPlayer(const ZRDataItem::Ptr &player);
    void updatePlayerName(const ZRDataItem::Ptr &player, const QString &name);
    bool deleteFavouritePlayerFromParse(const ZRDataItem::Ptr &player);
    bool playersUploadPass(bool withLocal = true);
    bool playersDownloadPass(bool withLocal = true);
    bool insertFavoritesClub(const ZRDataItem::Ptr &club);
    void deleteFavoriteClub(const ZRDataItem::Ptr &club);
    // The club upload pass followed by the club download pass; the result
    // is the upload pass's.
    bool clubsUploadPass(bool withLocal = true);
    bool clubsDownloadPass(bool withLocal = true);

    // --- background forms
    void insertFavoritesPlayer(const ZRDataItem::Ptr &player, Completion completion);
    void deleteFavouritePlayerFromParse(const ZRDataItem::Ptr &player, Completion completion);
    // Reports after the upload pass, then runs the download pass.
    void syncFavoritesPlayer(const ZRDataItem::Ptr &list, Completion completion);
    void syncFavoritePlayerFromParse(const ZRDataItem::Ptr &list, Completion completion);
    void insertFavoritesClub(const ZRDataItem::Ptr &club, Completion completion);
    // Reports after both passes.
    void syncFavoritesClub(const ZRDataItem::Ptr &list, Completion completion);
    void syncFavoriteClubFromParse(const ZRDataItem::Ptr &list, Completion completion);

    const Tally &tally() const { return m_tally; }

private:
    bool uploadPlayers(const SyncAccount::User &user, bool withLocal);
    bool downloadPlayers(const SyncAccount::User &user, bool withLocal);
    // `rounds`: what the archived rounds name, read once for the passes of
    // one synchronisation.
    bool uploadClubs(
        const SyncAccount::User &user, bool withLocal, SCCourseReferences::ArchivedRounds &rounds);
    bool downloadClubs(
        const SyncAccount::User &user, bool withLocal, SCCourseReferences::ArchivedRounds &rounds);
    // The pass's view of the user's players on the backend.
    static FavouritesOnBackend playersOnBackend(const std::vector<SyncObjects::Player> &players);
    // Creates the player, or brings `objectId` (the user's player of that
    // name) up to date. Its record's marks change in `marks` when given
    // (saved with the batch: a player is found by name, so a change lost on
    // the way makes nothing twice), else at once. The backend id; none when
    // a save failed.
    std::optional<QString> savePlayer(SyncBackend &backend, const ZRDataItem::Ptr &player,
        const QString &objectId, SyncLists::Batch *marks = nullptr);
    void removePlayers(const QStringList &objectIds);
    // The "golf_clubs" object with that backend id, or with that web
    // service id; an empty object when there is none, none when the
    // directory could not be asked.
    std::optional<QJsonObject> backendClub(const QString &id, bool isBackendId);
    // The pass's view of the user's favourite clubs on the backend.
    static FavouritesOnBackend clubsOnBackend(const std::vector<SyncObjects::ClubFavourite> &clubs);
    // The id of the user's favourite of the club, made now or, when the
    // backend holds it already, adopted; none when neither worked (logged).
    std::optional<QString> createClubFavourite(SyncBackend &backend, const QString &clubId);
    // Links the club to its backend club and to the user's favourite of it
    // (`favourites` has it when there is one), made when there is none.
    bool linkClub(SyncBackend &backend, const ZRDataItem::Ptr &club, FavouritesOnBackend &favourites,
        SCCourseReferences::ArchivedRounds &rounds);
    // Writes the club's files and courses; its record, or none when the
    // club could not be read. `coursesWritten` counts the courses listed.
    ZRDataItem::Ptr writeClubFiles(const QString &clubId, const QString &favouriteId,
        const QString &webtoolId, int *coursesWritten = nullptr);
    // Once a club downloaded from the directory (web-service id `webId`) has
    // its backend twin `clubId` written, the twin's courses take the place of
    // the directory's in the list. When the twin brought no courses, the
    // directory's stay, listed under the twin, so that no course is listed
    // twice or lost. Then the directory's files are retired.
    void replaceDirectoryCopy(const QString &webId, const QString &clubId, bool twinHasCourses,
        SCCourseReferences::ArchivedRounds &rounds);
    // Removes the directory club's file and logo (the logo becomes the twin's
    // when it has none) and the files of its courses (`courseIds` and those
    // its club file lists) that are no favourites any more - all but what a
    // round on this device names: the active round keeps its course's files
    // and its club's, an archived round its club's file and logo, until a
    // later synchronisation finds nothing naming them.
    void retireDirectoryFiles(const QString &webId, const QString &clubId, QStringList courseIds,
        SCCourseReferences::ArchivedRounds &rounds);
    // The directory files kept for a round by a link before, for every
    // linked club.
    void retireUnusedDirectoryFiles(SCCourseReferences::ArchivedRounds &rounds);
    // A club linked to its backend club whose files were not written whole
    // (the club file comes last).
    static bool isLinkedWithoutFiles(const ZRDataItem::Ptr &club);
    // The club's courses in "favoredPlaces", with their files.
    void removeCourses(const QString &clubId);
    void removeClubLocally(const QString &favouriteId);
    void inBackground(std::function<void()> work);
    // The owner goes, the task it runs in is told to stop, or the backend
    // refused a request as one too many (the rest waits for a later launch).
    bool stopping() const;

    ParseClient &m_client;
    // Directory readers only: no help texts, no import.
    ParseClient m_unused;
    ContentReaders m_readers;
    Tally m_tally;
    // Last: it goes first, waiting for the tasks that use the rest.
    TaskGroup m_work;
};
