#pragma once

#include "SCHoleScore.h"
#include "SCScoring.h"
#include "ZRDataItem.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

// The active round of the scorecard: the chosen course with its tees, holes,
// club and GPS points, up to four players, the current hole, whether the
// round runs, and every player's score on every hole. All of it lives in the
// record file "$game$" (folder "data"), written after every change, so a
// round survives the app being closed at any moment.
//
// A score entry (changeBruttoValue, changeStat...Value) changes the round in
// memory at once and hands the write to the application's executor: one
// save runs at a time and takes every entry made while the one before it
// wrote, each replacing the file atomically, so a process killed mid-round
// loses at most the entries of the write in progress. flush() writes what
// is pending at once; the destructor flushes and waits for the running
// save, which holds the instance, so none outlives it. The other changes
// save before they return, as save() does.
//
// The round record has two children: the course holder (whose only child is
// the chosen course record) and the players holder.
//
// Threads: any thread (the round screen on the main thread, the daily
// refresh and the documents on workers). Every method takes the round's
// re-entrant lock for its whole run, so a caller sees the round either
// before or after another thread's change, never half of it. Records handed
// out stay shared: they guard themselves (ZRDataItem), but a change made to
// them directly is not a change of the round until save(). Nothing inside
// the lock waits for another thread; the archive list is told after it.
class SCRoundDC
{
public:
    SCRoundDC();
    ~SCRoundDC();
    SCRoundDC(const SCRoundDC &) = delete;
    SCRoundDC &operator=(const SCRoundDC &) = delete;

    // The one instance; created on first use, then it loads the round file.
    static SCRoundDC &sharedInstanceOf();

    // Life of the round.
    void addCourse(const ZRDataItem::Ptr &course);
    void startRound();
    void finishRound();
    // Writes the round's copy archive/<id>.data atomically, then adds the
    // archive record; false, with the round unchanged and no record, when
    // the copy or the archive list could not be written.
    bool archiveWithScorecard(const QString &archiveId);
    void changeCurrentHole(qint64 hole);
    void setActiveGame();
    // Re-reads the round file; records handed out before are no longer the
    // round's.
    void load();
    // Writes the round file; false when it could not be written (logged with
    // the file and the reason). The changes above save on their own.
    bool save();
    // Writes the entries not yet written, on the calling thread, or waits
    // for the save that is writing them; false when that write failed.
    // Not to be called under the round's lock (a running save needs it).
    bool flush();
    // Whether the newest save of the round file failed, for a screen that
    // tells the user their score may not be kept.
    bool lastSaveFailed() const;

    // Queries.
    bool hasActiveRound() const;
    bool hasStartedRound() const;
    qint64 currentHole() const;
    ZRDataItem::Ptr course() const;
    QString getStartedRoundClubID() const;
    ZRDataItem::Ptr club() const
    {
        std::lock_guard lock(m_mutex);
        return m_club;
    }
    // The hole's GPS points; nullptr for a hole without them, which many
    // courses have: logged as detail only, since it is asked on every fix.
    ZRDataItem::Ptr gpsInfoForHole(qint64 hole) const;
    // The round record itself.
    ZRDataItem::Ptr scorecard() const
    {
        std::lock_guard lock(m_mutex);
        return m_game;
    }
    // The tees of the course.
    ZRDataItem::List scorecardData() const;
    ZRDataItem::List holes() const { return scorecardData(); }
    int numberOfDeductions() const;
    ZRDataItem::Ptr deductionAtIndex(qint64 index) const;
    QStringList availableDeductions() const;
    QStringList availableDeductionColors() const;
    QColor deductionColorWithIndex(qint64 index) const;
    QColor deductionColorForPlayerWithIndex(qint64 player) const;
    ZRDataItem::Ptr infoOfHoleWithProperty(const QString &teeName, qint64 hole) const;
    QString parListOfAllDeductions(qint64 hole) const;
    QString hcpListOfAllDeductions(qint64 hole) const;
    qint64 numberOfHoles() const;
    qint64 startingHoleNumber() const;
    qint64 endingHoleNumber() const;
    qint64 numberOfPlayers() const;

    // Players.
    ZRDataItem::List players() const;
    ZRDataItem::Ptr playerAtIndex(qint64 index) const;
    ZRDataItem::List playersSortedWithIndex();
    ZRDataItem::List playersSortedByDeduction();
    bool playerIsAlreadyInList(const ZRDataItem::Ptr &player) const;
    bool addPlayer(const ZRDataItem::Ptr &player);
    void removeUserAtIndex(qint64 index);
    void updatePlayerName(const QString &name, qint64 index);

    // Scoring.
    void resetPoints();
    double getPlayingHCP(qint64 teeIndex, double handicap) const;
    void initializePoints();
    void changeBruttoValue(qint64 gross, qint64 player, qint64 holeIndex);
    void changeStatBoolValue(qint64 value, qint64 player, qint64 holeIndex, int statIndex);
    void changeStatCountValue(qint64 value, qint64 player, qint64 holeIndex, int statIndex);
    void calculateSummaryPointsForPlayerAtIndex(qint64 player);
    SCHoleScore pointsForPlayerAtIndex(qint64 player, qint64 holeIndex) const;
    QString pointTextForPlayerAtIndex(qint64 player, qint64 holeIndex) const;
    double getTotalPointsForPlayerAtIndex(qint64 player) const;
    // The ratings of the player's tee, 0 when the tee has none.
    double getCourseRating(qint64 player) const;
    double getSlopeRating(qint64 player) const;
    int getAnalyticsColumnsCount(qint64 player) const;
    QString getAnalyticsColumnsList(qint64 player) const;
    static QString textForVorgabwert(float strokes);
    static QColor colorForName(const QString &name);
    void addPointsToGame();
    void getPointsFromGame();

    // The round file and the keys of the round record.
    static const QString kGameFile;

private:
    static const QStringList &archiveStamps();
    void restoreStampsLocked(const QVariantMap &before);
    bool archiveLocked(const QString &archiveId, const QDateTime &moment, const ZRDataItem::Ptr &record);
    void loadScorecard();
    void loadClub();
    void loadGps();
    ZRDataItem::Ptr loadCourseFile(const QString &prefix, const QString &idKey) const;
    void ensureHolders();
    ZRDataItem::Ptr coursesHolder() const;
    ZRDataItem::Ptr playersHolder() const;
    ZRDataItem::Ptr teeOfPlayer(qint64 player) const;
    double playingHandicapOf(const ZRDataItem::Ptr &tee, double handicap) const;
    QString listOfAllDeductions(qint64 hole, const QString &key) const;
    bool inTable(qint64 player, qint64 holeIndex) const;
    void storeStatistic(qint64 value, qint64 player, qint64 holeIndex, int statIndex, int firstStat);
    static QString localized(const QString &key);
    static QString dateText(const QDateTime &moment);
    SCScoring::HolesInPlay savedHolesInPlay() const;
    // Marks the round changed and starts a save on the executor unless one
    // runs; called with the round's lock held.
    void scheduleSave();
    // Saves until nothing is pending; the body of the executor's task.
    void runPendingSaves();

    mutable std::recursive_mutex m_mutex;
    ZRDataItem::Ptr m_game;
    ZRDataItem::Ptr m_scorecard; // root of the tee and hole file
    ZRDataItem::Ptr m_club;
    ZRDataItem::Ptr m_gps;
    SCScoring::PointsTable m_points {};
    SCScoring::HolesInPlay m_holes;
    qint64 m_numberOfPlayers = 0;
    bool m_lastSaveFailed = false;

    // The scheduled saves; separate from the round's lock so that waiting
    // for a save never holds it.
    std::mutex m_saveMutex;
    std::condition_variable m_saveIdle;
    bool m_savePending = false;
    bool m_saveRunning = false;
    // Held while the round file is written or deleted; the generation
    // counts deletions (changed under both locks).
    std::mutex m_fileMutex;
    quint64 m_fileGeneration = 0;
};
