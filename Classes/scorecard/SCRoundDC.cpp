/*
 * Holds the active round: one record with a course holder and a player holder, the course files
 * loaded beside it, and a table of scores per player and hole. Score and statistic entries update
 * the table under the round's lock and ask for a background save; other changes save at once. save
 * folds the table into the record as text, takes a snapshot and writes it under a file lock,
 * skipping the write when finishRound deleted the file since the snapshot. Archiving writes a copy
 * into the archive folder, then adds a list record, and puts its stamps back when either step
 * fails.
 */
#include "SCRoundDC.h"

#include "Clock.h"
#include "Executor.h"
#include "Localization.h"
#include "SCArchiveFiles.h"
#include "SCPlayerName.h"
#include "SCRecordKeys.h"
#include "SCRoundArchiveDC.h"
#include "SharedInstance.h"
#include "ZRFileUtility.h"
#include "ZRRecordKeys.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>

#include <algorithm>
#include <cmath>

using SCScoring::HolesInPlay;

namespace {

using ZRRecordKeys::kDataFolder;
const QString kActive = QStringLiteral("$active$");
const QString kStarted = QStringLiteral("$started$");
const QString kCurrentHole = QStringLiteral("$currentHole$");
const QString kPoints = QStringLiteral("$points$");
// The holes in play the points text was written for, so that a course file
// refreshed during a round cannot shift or drop the saved scores.
const QString kSavedStart = QStringLiteral("$startingHoleNumber$");
const QString kSavedCount = QStringLiteral("$numberOfHoles$");

using namespace SCRecordKeys;

// Falls back to the first child's name when the club record itself has none; no club gives an
// empty title.
QString fullOfficialName(const ZRDataItem::Ptr &club)
{
    if (!club)
        return QString();
    const QString key = ZRRecordKeys::kFullOfficialName;
    QString name = club->stringProperty(key);
    if (name.isEmpty()) {
        if (const ZRDataItem::Ptr first = club->numberOfChilds() > 0 ? club->childrenAtIndex(0) : nullptr)
            name = first->stringProperty(key);
    }
    return name;
}

QString gameFilePath()
{
    return QDir(ZRFileUtility::basePath()).filePath(QStringLiteral("data/$game$.data"));
}

ZRDataItem::Ptr childAt(const ZRDataItem::List &list, qint64 index)
{
    // Negative or too large indexes give null instead of reading outside the list; callers pass
    // hole numbers minus one, so hole 0 gives null.
    return index >= 0 && index < qint64(list.size()) ? list[size_t(index)] : nullptr;
}

} // namespace

const QString SCRoundDC::kGameFile = QStringLiteral("$game$");

SCRoundDC::SCRoundDC()
{
    load();
}

SCRoundDC::~SCRoundDC()
{
    // Writes any pending entries, then waits for a background save still running, so no save task
    // outlives the round.
    flush();
    std::unique_lock guard(m_saveMutex);
    m_saveIdle.wait(guard, [this] { return !m_saveRunning; });
}

SCRoundDC &SCRoundDC::sharedInstanceOf()
{
    static SharedInstance<SCRoundDC> shared;
    return shared.get([] { return std::make_unique<SCRoundDC>(); });
}

// ---- life of the round ----

void SCRoundDC::addCourse(const ZRDataItem::Ptr &course)
{
    std::lock_guard lock(m_mutex);
    ensureHolders();
    const ZRDataItem::Ptr holder = coursesHolder();
    // A round has one course: the previous one is replaced, and the course files, holes in play
    // and current hole follow the new one.
    holder->removeAllChildrens();
    holder->addChild(course);
    setActiveGame();
    loadScorecard();
    loadClub();
    loadGps();
    // Starts on the first hole in play, as loadScorecard computed it just above.
    changeCurrentHole(m_holes.start);
    save();
}

void SCRoundDC::startRound()
{
    std::lock_guard lock(m_mutex);
    if (hasStartedRound())
        return;
    // Nothing to score and no document to lay out: a course without holes
    // in play (tee file missing or without lengths) is not started.
    if (m_holes.count <= 0 || m_holes.start < 1) {
        SCScoring::logFailure(QStringLiteral("Round not started: the course has no holes in play"));
        return;
    }
    // Saved as started first; initializePoints then saves again with the table filled.
    m_game->addBooleanProperty(kStarted, true);
    save();
    m_game->addIntegerProperty(kCurrentHole, int(m_holes.start));
    initializePoints();
}

void SCRoundDC::finishRound()
{
    std::lock_guard lock(m_mutex);
    m_game->addBooleanProperty(kActive, false);
    m_game->addBooleanProperty(kStarted, false);
    // Drops both holders with the course and players; ensureHolders below gives back two empty
    // ones, so later calls find their holders.
    m_game->removeAllChildrens();
    m_scorecard.reset();
    {
        // A save that took its snapshot before must not bring the file back.
        std::lock_guard fileGuard(m_fileMutex);
        ++m_fileGeneration;
        ZRFileUtility::deleteFile(gameFilePath());
    }
    ensureHolders();
    resetPoints();
    m_numberOfPlayers = 0;
}

bool SCRoundDC::archiveWithScorecard(const QString &archiveId)
{
    // One moment stamps the copy, the list record's dates and its info text.
    const QDateTime moment = Clock::now();
    const ZRDataItem::Ptr record = ZRDataItem::create();
    QVariantMap before;
    {
        std::lock_guard lock(m_mutex);
        // The four stamps are recorded before archiveLocked changes them; a stamp read as null is
        // removed on restore rather than stored.
        for (const QString &key : archiveStamps())
            before.insert(key, m_game->objectProperty(key));
        if (!archiveLocked(archiveId, moment, record)) {
            // The stamps are put back before the lock is released, so no other thread sees the
            // failed round as inactive.
            restoreStampsLocked(before);
            return false;
        }
    }
    // The archive list has its own lock; it is never taken inside ours. A
    // list that could not be saved must not keep the record in memory
    // either: the caller removes the round's files, and the round stays the
    // active one.
    SCRoundArchiveDC &archive = SCRoundArchiveDC::sharedInstanceOf();
    if (archive.addRecord(record))
        return true;
    // Takes the record back out of the list in memory if addRecord inserted it before its save
    // failed; with its ObjectId of "0" no deleted id is recorded, and a record never added leaves
    // the list unchanged.
    archive.deleteRecord(record);
    std::lock_guard lock(m_mutex);
    restoreStampsLocked(before);
    return false;
}

const QStringList &SCRoundDC::archiveStamps()
{
    static const QStringList keys = { kActive, kStarted, kScorecardImageId, kScorecardDate };
    return keys;
}

void SCRoundDC::restoreStampsLocked(const QVariantMap &before)
{
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (it.value().isNull())
            m_game->removeProperty(it.key());
        else
            m_game->addObjectProperty(it.key(), it.value());
    }
}

bool SCRoundDC::archiveLocked(
    const QString &archiveId, const QDateTime &moment, const ZRDataItem::Ptr &record)
{
    // The copy is written from memory, atomically, and the round file stays
    // as it is: until the archive record exists the round is still the
    // active one, so a failure or a crash here loses nothing.
    m_game->addBooleanProperty(kActive, false);
    m_game->addBooleanProperty(kStarted, false);
    m_game->addStringProperty(kScorecardImageId, archiveId);
    m_game->addDateProperty(kScorecardDate, moment);
    // The copy carries the points text and the holes in play, as a saved round file does.
    addPointsToGame();
    m_game->addIntegerProperty(kSavedStart, int(m_holes.start));
    m_game->addIntegerProperty(kSavedCount, int(m_holes.count));

    ZRFileUtility::createFolderInDocuments(SCArchiveFiles::kFolder);
    // The folder is switched only for this write and set back right after, so the round file
    // itself is not moved.
    m_game->setFolder(SCArchiveFiles::kFolder);
    const bool written = m_game->save(archiveId);
    m_game->setFolder(kDataFolder);
    if (!written)
        return false;

    record->addStringProperty(kTitle, fullOfficialName(m_club));
    const ZRDataItem::Ptr chosen = course();
    record->addStringProperty(
        kSubtitle, chosen ? chosen->stringProperty(ZRRecordKeys::kLongName) : QString());
    record->addStringProperty(kInfo, dateText(moment));
    record->addStringProperty(kScorecardImageId, archiveId);
    record->addDateProperty(kAddedDate, moment);
    // "0" marks a record with no backend copy yet; deleting it records no backend id.
    record->addStringProperty(kObjectId, QStringLiteral("0"));
    record->addDateProperty(kUpdateDate, moment);
    return true;
}

void SCRoundDC::changeCurrentHole(qint64 hole)
{
    std::lock_guard lock(m_mutex);
    m_game->addIntegerProperty(kCurrentHole, int(hole));
    save();
}

void SCRoundDC::setActiveGame()
{
    std::lock_guard lock(m_mutex);
    m_game->addBooleanProperty(kActive, true);
}

void SCRoundDC::load()
{
    flush(); // entries not yet written stay in the file read below
    const ZRDataItem::Ptr loaded = ZRDataItem::load(kGameFile, kDataFolder);
    std::lock_guard lock(m_mutex);
    // No file, or an unreadable one, gives a fresh round with empty holders, no players and a
    // reset table.
    if (!loaded) {
        m_game = ZRDataItem::create();
        ensureHolders();
        m_numberOfPlayers = 0;
        resetPoints();
        return;
    }
    m_game = loaded;
    ensureHolders();
    // Course files are read only when the record names a course; otherwise they are left as they
    // were.
    if (course()) {
        loadScorecard();
        loadClub();
        loadGps();
    }
    m_numberOfPlayers = playersHolder()->numberOfChilds();
    const HolesInPlay saved = savedHolesInPlay();
    // A running round keeps the holes it was started on, whatever a refreshed
    // course file says now.
    if (saved.count > 0 && hasStartedRound())
        m_holes = saved;
    // The points text is read against the saved holes in play when they are valid, so the columns
    // land where they were written.
    getPointsFromGame();
}

bool SCRoundDC::save()
{
    {
        // This save takes every change made so far.
        std::lock_guard guard(m_saveMutex);
        // Cleared before the snapshot, so a change made while this save writes sets it again and
        // gets its own save.
        m_savePending = false;
    }
    std::optional<ZRDataItem::Snapshot> snapshot;
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        // The table and holes in play are copied into the record before the snapshot, so the file
        // holds the latest scores.
        addPointsToGame();
        m_game->addIntegerProperty(kSavedStart, int(m_holes.start));
        m_game->addIntegerProperty(kSavedCount, int(m_holes.count));
        m_game->setFolder(kDataFolder);
        snapshot = m_game->snapshot(kGameFile);
        generation = m_fileGeneration;
    }
    // Written outside the round's lock, so an entry never waits on the
    // disk; a snapshot older than one already written, or than the file's
    // deletion, is skipped. The record layer logs a failed write with the
    // file and the reason; the round keeps the outcome for the screen that
    // can tell the user.
    bool written = false;
    {
        std::lock_guard fileGuard(m_fileMutex);
        // A missing snapshot counts as failed; a generation changed since the snapshot
        // (finishRound deleted the file) counts as written without writing.
        written = snapshot && (generation != m_fileGeneration || ZRDataItem::write(*snapshot));
    }
    std::lock_guard lock(m_mutex);
    m_lastSaveFailed = !written;
    return written;
}

void SCRoundDC::scheduleSave()
{
    {
        std::lock_guard guard(m_saveMutex);
        m_savePending = true;
        if (m_saveRunning)
            return; // the running save takes this change too
        // Only one save task runs at a time; it loops until no change is pending.
        m_saveRunning = true;
    }
    // The save ignores the stop flag: it is short, and quitting waits for it.
    if (!Executor::shared().run(
            [this](const StopToken &) { runPendingSaves(); }, StopToken(), Executor::Lane::Save))
        runPendingSaves(); // the executor no longer starts work: save here
}

void SCRoundDC::runPendingSaves()
{
    for (;;) {
        {
            std::lock_guard guard(m_saveMutex);
            // The running flag is cleared and waiters woken under the same lock that scheduleSave
            // checks, so a change that arrives after this check starts a new task.
            if (!m_savePending) {
                m_saveRunning = false;
                m_saveIdle.notify_all();
                return;
            }
        }
        save(); // takes what is pending
    }
}

bool SCRoundDC::flush()
{
    {
        std::unique_lock guard(m_saveMutex);
        if (!m_savePending) {
            // Only a save in progress: it holds every change; let it land.
            m_saveIdle.wait(guard, [this] { return !m_saveRunning; });
            guard.unlock();
            return !lastSaveFailed();
        }
    }
    // With a change pending, the caller saves at once on its own thread and gets that save's
    // outcome.
    return save();
}

bool SCRoundDC::lastSaveFailed() const
{
    std::lock_guard lock(m_mutex);
    return m_lastSaveFailed;
}

void SCRoundDC::loadScorecard()
{
    // The first tee's holes give one length each; holesInPlay derives the holes in play from them
    // and the previous value.
    m_scorecard = loadCourseFile(QStringLiteral("scorecard-"), QStringLiteral("id"));
    QStringList lengths;
    if (m_scorecard && m_scorecard->numberOfChilds() > 0) {
        for (const ZRDataItem::Ptr &hole : m_scorecard->childrenAtIndex(0)->children())
            lengths.append(hole->stringProperty(ZRRecordKeys::kMeter));
    }
    m_holes = SCScoring::holesInPlay(lengths, m_holes);
}

void SCRoundDC::loadClub()
{
    m_club = loadCourseFile(QStringLiteral("club-"), kClubId);
}

void SCRoundDC::loadGps()
{
    m_gps = loadCourseFile(QStringLiteral("xdata-"), QStringLiteral("id"));
}

ZRDataItem::Ptr SCRoundDC::loadCourseFile(const QString &prefix, const QString &idKey) const
{
    const ZRDataItem::Ptr chosen = course();
    if (!chosen)
        return nullptr;
    // The record layer refuses ids that would name a path.
    const QString id = chosen->stringProperty(idKey);
    // For example prefix "scorecard-" and id 42 read the record file "scorecard-42" from the data
    // folder.
    return ZRDataItem::load(prefix + id, kDataFolder);
}

void SCRoundDC::ensureHolders()
{
    // A round record always has its two holders, also when a file without
    // them was read.
    while (m_game->numberOfChilds() < 2)
        m_game->addChild(ZRDataItem::create());
}

SCScoring::HolesInPlay SCRoundDC::savedHolesInPlay() const
{
    if (!m_game->hasProperty(kSavedStart) || !m_game->hasProperty(kSavedCount))
        return {};
    HolesInPlay saved;
    saved.start = m_game->integerProperty(kSavedStart);
    saved.count = m_game->integerProperty(kSavedCount);
    // Only a start of 1 or 10 and a count of 1 to 18 are accepted, such as start 10 with 9 holes;
    // anything else counts as no saved holes, and the course file's holes stand.
    if ((saved.start != 1 && saved.start != 10) || saved.count < 1 || saved.count > 18)
        return {};
    saved.end = SCScoring::endingHoleFor(saved.count, saved.start, 0);
    return saved;
}

// ---- queries ----

bool SCRoundDC::hasActiveRound() const
{
    std::lock_guard lock(m_mutex);
    return m_game->booleanProperty(kActive);
}

bool SCRoundDC::hasStartedRound() const
{
    std::lock_guard lock(m_mutex);
    return m_game->booleanProperty(kStarted);
}

qint64 SCRoundDC::currentHole() const
{
    std::lock_guard lock(m_mutex);
    return m_game->integerProperty(kCurrentHole);
}

ZRDataItem::Ptr SCRoundDC::coursesHolder() const
{
    // Child 0 holds the course and child 1 the players; ensureHolders keeps both present.
    return m_game->childrenAtIndex(0);
}

ZRDataItem::Ptr SCRoundDC::playersHolder() const
{
    return m_game->childrenAtIndex(1);
}

ZRDataItem::Ptr SCRoundDC::course() const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr holder = coursesHolder();
    return holder && holder->numberOfChilds() > 0 ? holder->childrenAtIndex(0) : nullptr;
}

QString SCRoundDC::getStartedRoundClubID() const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr chosen = course();
    return chosen ? chosen->stringProperty(kClubId) : QString();
}

ZRDataItem::Ptr SCRoundDC::gpsInfoForHole(qint64 hole) const
{
    std::lock_guard lock(m_mutex);
    // The GPS file's first child lists the holes in order, hole n being child n-1; a missing list
    // or hole is logged as an expected miss and yields null.
    const ZRDataItem::Ptr list = m_gps && m_gps->numberOfChilds() > 0 ? m_gps->childrenAtIndex(0) : nullptr;
    if (!list) {
        SCScoring::logExpectedMiss(QStringLiteral("IndexOutOfRange"));
        return nullptr;
    }
    const ZRDataItem::Ptr info = childAt(list->children(), hole - 1);
    if (!info)
        SCScoring::logExpectedMiss(QStringLiteral("IndexOutOfRange"));
    return info;
}

ZRDataItem::List SCRoundDC::scorecardData() const
{
    std::lock_guard lock(m_mutex);
    return m_scorecard ? m_scorecard->children() : ZRDataItem::List();
}

int SCRoundDC::numberOfDeductions() const
{
    std::lock_guard lock(m_mutex);
    // The number of tees in the scorecard file, 0 without one.
    return m_scorecard ? m_scorecard->numberOfChilds() : 0;
}

ZRDataItem::Ptr SCRoundDC::deductionAtIndex(qint64 index) const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr tee = childAt(scorecardData(), index);
    if (!tee)
        SCScoring::logFailure(QStringLiteral("IndexOutOfRange"));
    return tee;
}

QStringList SCRoundDC::availableDeductions() const
{
    std::lock_guard lock(m_mutex);
    QStringList names;
    for (const ZRDataItem::Ptr &tee : scorecardData())
        names.append(localized(tee->stringProperty(ZRRecordKeys::kProperty)));
    return names;
}

QStringList SCRoundDC::availableDeductionColors() const
{
    std::lock_guard lock(m_mutex);
    QStringList colours;
    for (const ZRDataItem::Ptr &tee : scorecardData())
        colours.append(tee->stringProperty(ZRRecordKeys::kColour));
    return colours;
}

QColor SCRoundDC::deductionColorWithIndex(qint64 index) const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr tee = deductionAtIndex(index);
    // An unknown tee index gives white.
    return tee ? colorForName(tee->stringProperty(ZRRecordKeys::kColour)) : QColor(Qt::white);
}

QColor SCRoundDC::deductionColorForPlayerWithIndex(qint64 player) const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr record = childAt(players(), player);
    if (!record) {
        SCScoring::logFailure(QStringLiteral("IndexOutOfRange"));
        return QColor(Qt::white);
    }
    return deductionColorWithIndex(record->integerProperty(kDeductionIndex));
}

ZRDataItem::Ptr SCRoundDC::infoOfHoleWithProperty(const QString &teeName, qint64 hole) const
{
    std::lock_guard lock(m_mutex);
    for (const ZRDataItem::Ptr &tee : scorecardData()) {
        // Tees are matched by their untranslated property name; the first match decides, even when
        // it lacks the hole.
        if (tee->stringProperty(ZRRecordKeys::kProperty) == teeName) {
            const ZRDataItem::Ptr info = childAt(tee->children(), hole - 1);
            if (!info)
                SCScoring::logFailure(QStringLiteral("IndexOutOfRange"));
            return info;
        }
    }
    SCScoring::logFailure(QStringLiteral("IndexOutOfRange"));
    return nullptr;
}

QString SCRoundDC::listOfAllDeductions(qint64 hole, const QString &key) const
{
    // Called with the round's lock held by the two wrappers below.
    QStringList values;
    for (const ZRDataItem::Ptr &tee : scorecardData()) {
        // Each distinct value is listed once in tee order, and tees without the hole are skipped:
        // pars 4, 4 and 5 give "4/5".
        if (const ZRDataItem::Ptr info = childAt(tee->children(), hole - 1)) {
            const QString value = QString::number(info->integerProperty(key));
            if (!values.contains(value))
                values.append(value);
        }
    }
    return values.join(u'/');
}

QString SCRoundDC::parListOfAllDeductions(qint64 hole) const
{
    std::lock_guard lock(m_mutex);
    return listOfAllDeductions(hole, ZRRecordKeys::kPar);
}

QString SCRoundDC::hcpListOfAllDeductions(qint64 hole) const
{
    std::lock_guard lock(m_mutex);
    return listOfAllDeductions(hole, ZRRecordKeys::kHcp);
}

qint64 SCRoundDC::numberOfHoles() const
{
    std::lock_guard lock(m_mutex);
    return m_holes.count;
}

qint64 SCRoundDC::startingHoleNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_holes.start;
}

qint64 SCRoundDC::endingHoleNumber() const
{
    std::lock_guard lock(m_mutex);
    return m_holes.end;
}

qint64 SCRoundDC::numberOfPlayers() const
{
    std::lock_guard lock(m_mutex);
    return m_numberOfPlayers;
}

// ---- players ----

ZRDataItem::List SCRoundDC::players() const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr holder = playersHolder();
    return holder ? holder->children() : ZRDataItem::List();
}

ZRDataItem::Ptr SCRoundDC::playerAtIndex(qint64 index) const
{
    std::lock_guard lock(m_mutex);
    return childAt(players(), index);
}

ZRDataItem::List SCRoundDC::playersSortedWithIndex()
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::List list = players();
    // Each player record is stamped with its row in the round, so a sorted copy still tells which
    // row each came from.
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->addIntegerProperty(kIndex, int(i));
    return list;
}

ZRDataItem::List SCRoundDC::playersSortedByDeduction()
{
    std::lock_guard lock(m_mutex);
    ZRDataItem::List list = playersSortedWithIndex();
    // A stable sort keeps the entry order among players on the same tee.
    std::stable_sort(list.begin(), list.end(), [](const ZRDataItem::Ptr &a, const ZRDataItem::Ptr &b) {
        return a->integerProperty(kDeductionIndex) < b->integerProperty(kDeductionIndex);
    });
    return list;
}

bool SCRoundDC::playerIsAlreadyInList(const ZRDataItem::Ptr &player) const
{
    std::lock_guard lock(m_mutex);
    // The given name is normalized and trimmed; stored names are compared exactly as saved.
    const QString wanted = SCPlayerName::of(player).trimmed();
    for (const ZRDataItem::Ptr &existing : players()) {
        if (existing->stringProperty(kName) == wanted)
            return true;
    }
    return false;
}

bool SCRoundDC::addPlayer(const ZRDataItem::Ptr &player)
{
    std::lock_guard lock(m_mutex);
    if (!player || playerIsAlreadyInList(player))
        return false;
    // Blanks alone are no name.
    if (SCPlayerName::of(player).isEmpty())
        player->addStringProperty(kName, QString());
    ensureHolders();
    playersHolder()->addChild(player);
    save();
    // The count grows only after the save.
    ++m_numberOfPlayers;
    return true;
}

void SCRoundDC::removeUserAtIndex(qint64 index)
{
    std::lock_guard lock(m_mutex);
    // An index outside the players leaves the round unchanged and unsaved.
    if (index < 0 || index >= playersHolder()->numberOfChilds())
        return;
    playersHolder()->removeChildAtIndex(int(index));
    save();
    --m_numberOfPlayers;
}

void SCRoundDC::updatePlayerName(const QString &name, qint64 index)
{
    std::lock_guard lock(m_mutex);
    if (const ZRDataItem::Ptr player = childAt(players(), index))
        player->addStringProperty(kName, name);
    // Saves even when the index names no player.
    save();
}

// ---- scoring ----

void SCRoundDC::resetPoints()
{
    std::lock_guard lock(m_mutex);
    for (auto &row : m_points)
        row.fill(SCHoleScore::resetRecord());
}

double SCRoundDC::playingHandicapOf(const ZRDataItem::Ptr &tee, double handicap) const
{
    double slope = 0;
    double rating = 0;
    double par = 0;
    if (tee) {
        slope = tee->doubleProperty(ZRRecordKeys::kSlopeRating);
        rating = tee->doubleProperty(ZRRecordKeys::kCourseRating);
        const ZRDataItem::List teeHoles = tee->children();
        // Only the columns from firstColumn to lastColumn, the holes in play, count toward par;
        // isEighteen tells the formula the length of the round.
        for (int c = m_holes.firstColumn(); c <= m_holes.lastColumn(); ++c) {
            if (const ZRDataItem::Ptr hole = childAt(teeHoles, c))
                par += double(hole->integerProperty(ZRRecordKeys::kPar));
        }
    }
    return SCScoring::playingHandicap(handicap, slope, rating, par, m_holes.isEighteen());
}

double SCRoundDC::getPlayingHCP(qint64 teeIndex, double handicap) const
{
    std::lock_guard lock(m_mutex);
    return playingHandicapOf(deductionAtIndex(teeIndex), handicap);
}

void SCRoundDC::initializePoints()
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::List list = players();
    // Rows are limited by the player count, the players actually held and the table's kMaxPlayers
    // rows, so a stale count cannot read past either.
    const qint64 rows = std::min<qint64>({ m_numberOfPlayers, qint64(list.size()), SCScoring::kMaxPlayers });
    for (qint64 p = 0; p < rows; ++p) {
        const ZRDataItem::Ptr player = list[size_t(p)];
        const ZRDataItem::Ptr tee = deductionAtIndex(player->integerProperty(kDeductionIndex));
        const double handicap = player->doubleProperty(kHandicap);
        const qint64 userChoice = player->hasProperty(kPlayingHcpUserPref)
            ? player->integerProperty(kPlayingHcpUserPref)
            : kUseComputedPlayingHcp;
        const double playingHcp
            = userChoice != kUseComputedPlayingHcp ? double(userChoice) : playingHandicapOf(tee, handicap);

        const ZRDataItem::List teeHoles = tee ? tee->children() : ZRDataItem::List();
        SCScoring::PlayerRow &row = m_points[size_t(p)];
        for (int c = m_holes.firstColumn(); c <= m_holes.lastColumn(); ++c) {
            // Each hole starts from the reset cell, so gross and statistics read as not entered.
            SCHoleScore score = SCHoleScore::resetRecord();
            // Column c is child c of the tee, so a tee with fewer holes leaves par and stroke
            // index at 0.
            if (const ZRDataItem::Ptr hole = childAt(teeHoles, c)) {
                score.par = double(hole->integerProperty(ZRRecordKeys::kPar));
                score.hcp = double(hole->integerProperty(ZRRecordKeys::kHcp));
            }
            score.exactHcp = handicap;
            score.playingHcp = playingHcp;
            row[size_t(c)] = score;
        }

        QList<SCScoring::TeeHole> strokeIndexes;
        for (const ZRDataItem::Ptr &hole : teeHoles)
            strokeIndexes.append(
                { hole->integerProperty(ZRRecordKeys::kNumber), hole->integerProperty(ZRRecordKeys::kHcp) });
        const auto strokes = SCScoring::dealStrokes(strokeIndexes, playingHcp, m_holes);
        for (int c = m_holes.firstColumn(); c <= m_holes.lastColumn(); ++c) {
            row[size_t(c)].vorgabewert += strokes[size_t(c)];
            // The highest gross that still scores is par plus strokes received plus one: par 4
            // with one stroke gives 6.
            row[size_t(c)].max = row[size_t(c)].par + row[size_t(c)].vorgabewert + 1;
        }
    }
    save();
}

bool SCRoundDC::inTable(qint64 player, qint64 holeIndex) const
{
    // Checks the fixed size of the table only, not the players or holes in play.
    return player >= 0 && player < SCScoring::kMaxPlayers && holeIndex >= 0
        && holeIndex < SCScoring::kMaxHoles;
}

SCHoleScore SCRoundDC::pointsForPlayerAtIndex(qint64 player, qint64 holeIndex) const
{
    std::lock_guard lock(m_mutex);
    // Anything outside the players or below the ending hole number answers the 9999 record; with
    // an ending hole of 18, indexes 0 to 17 pass.
    if (player < 0 || holeIndex < 0 || player >= m_numberOfPlayers || holeIndex >= m_holes.end
        || !inTable(player, holeIndex))
        return SCHoleScore::outOfRangeRecord();
    return m_points[size_t(player)][size_t(holeIndex)];
}

void SCRoundDC::changeBruttoValue(qint64 gross, qint64 player, qint64 holeIndex)
{
    std::lock_guard lock(m_mutex);
    // Cells the query answers with the 9999 record are not entered.
    if (pointsForPlayerAtIndex(player, holeIndex).isOutOfRange())
        return;
    // enterGross sets the one cell; the running totals of the whole row are then recomputed.
    SCScoring::enterGross(m_points[size_t(player)][size_t(holeIndex)], double(gross));
    calculateSummaryPointsForPlayerAtIndex(player);
    // Saved in the background, so entering a score never waits on the disk.
    scheduleSave();
}

void SCRoundDC::changeStatBoolValue(qint64 value, qint64 player, qint64 holeIndex, int statIndex)
{
    std::lock_guard lock(m_mutex);
    storeStatistic(value, player, holeIndex, statIndex, 0);
}

void SCRoundDC::changeStatCountValue(qint64 value, qint64 player, qint64 holeIndex, int statIndex)
{
    std::lock_guard lock(m_mutex);
    storeStatistic(value, player, holeIndex, statIndex, 2);
}

void SCRoundDC::storeStatistic(qint64 value, qint64 player, qint64 holeIndex, int statIndex, int firstStat)
{
    // Each of the two setters serves two statistics; another index only saves.
    if (inTable(player, holeIndex) && (statIndex == firstStat || statIndex == firstStat + 1)) {
        SCHoleScore &score = m_points[size_t(player)][size_t(holeIndex)];
        // statIndex picks the field in this order: 0 fairway, 1 grun, 2 strafe, 3 putts; each
        // setter accepts only its own pair, so changeStatBoolValue with index 2 stores nothing but
        // still saves.
        qint64 *const fields[] = { &score.fairway, &score.grun, &score.strafe, &score.putts };
        *fields[statIndex] = value;
    }
    scheduleSave();
}

void SCRoundDC::calculateSummaryPointsForPlayerAtIndex(qint64 player)
{
    std::lock_guard lock(m_mutex);
    if (player >= 0 && player < SCScoring::kMaxPlayers)
        SCScoring::calculateSummaryPoints(m_points[size_t(player)], m_holes);
}

QString SCRoundDC::pointTextForPlayerAtIndex(qint64 player, qint64 holeIndex) const
{
    std::lock_guard lock(m_mutex);
    return SCScoring::scoreTerm(pointsForPlayerAtIndex(player, holeIndex), &SCRoundDC::localized);
}

double SCRoundDC::getTotalPointsForPlayerAtIndex(qint64 player) const
{
    std::lock_guard lock(m_mutex);
    if (player < 0 || player >= SCScoring::kMaxPlayers)
        return 0;
    return SCScoring::totalPoints(m_points[size_t(player)], m_holes);
}

ZRDataItem::Ptr SCRoundDC::teeOfPlayer(qint64 player) const
{
    const ZRDataItem::Ptr record = childAt(players(), player);
    // The tee comes from the player's stored tee index; an unknown player or tee gives null.
    return record ? deductionAtIndex(record->integerProperty(kDeductionIndex)) : nullptr;
}

double SCRoundDC::getCourseRating(qint64 player) const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr tee = teeOfPlayer(player);
    // 0 when the player or tee is unknown.
    return tee ? tee->doubleProperty(ZRRecordKeys::kCourseRating) : 0;
}

double SCRoundDC::getSlopeRating(qint64 player) const
{
    std::lock_guard lock(m_mutex);
    const ZRDataItem::Ptr tee = teeOfPlayer(player);
    return tee ? tee->doubleProperty(ZRRecordKeys::kSlopeRating) : 0;
}

int SCRoundDC::getAnalyticsColumnsCount(qint64 player) const
{
    std::lock_guard lock(m_mutex);
    if (player < 0 || player >= SCScoring::kMaxPlayers)
        return 0;
    // A row outside the table counts no columns.
    return SCScoring::analyticsColumnsCount(m_points[size_t(player)], m_holes);
}

QString SCRoundDC::getAnalyticsColumnsList(qint64 player) const
{
    std::lock_guard lock(m_mutex);
    if (player < 0 || player >= SCScoring::kMaxPlayers)
        return QString();
    return SCScoring::analyticsColumnsList(m_points[size_t(player)], m_holes);
}

QString SCRoundDC::textForVorgabwert(float strokes)
{
    return SCScoring::textForVorgabwert(strokes);
}

QColor SCRoundDC::colorForName(const QString &name)
{
    return SCScoring::colorForName(name);
}

void SCRoundDC::addPointsToGame()
{
    std::lock_guard lock(m_mutex);
    // The text is written for the current holes in play, which save stores beside it, so load
    // reads it against the same holes.
    m_game->addStringProperty(kPoints, SCScoring::pointsText(m_points, m_numberOfPlayers, m_holes));
}

void SCRoundDC::getPointsFromGame()
{
    std::lock_guard lock(m_mutex);
    const HolesInPlay saved = savedHolesInPlay();
    SCScoring::readPointsText(
        m_game->stringProperty(kPoints), m_points, m_numberOfPlayers, saved.count > 0 ? saved : m_holes);
}

QString SCRoundDC::localized(const QString &key)
{
    // A key without a translation shows as nothing, never as the key.
    const QString text = Localization::text(key);
    return text == key ? QString() : text;
}

QString SCRoundDC::dateText(const QDateTime &moment)
{
    // The archive list shows the day in the language's own layout: the
    // pattern and the locale come from the localisation tables.
    const QLocale locale(localized(QStringLiteral("123-Locale")));
    // The moment is shown in local time, in the localized pattern.
    return locale.toString(moment.toLocalTime(), localized(QStringLiteral("124-DateFormat")));
}
