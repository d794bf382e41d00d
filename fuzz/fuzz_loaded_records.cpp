// Record files as the app's stores use them once loaded: the same bytes as
// the settings, the round in play, the favourite clubs, places and players
// and the round archive, each store read through its own queries.
#include "DirectoryKeys.h"
#include "FuzzSupport.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundDC.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
#include "ZRRecordKeys.h"
#include "ZRSettings.h"

#include <QFile>

namespace {

// Loads the store from its file, reads every property of each of the first records as a string
// along with its child count, then runs the store's filter over what was loaded.
void readList(SCListStore &store)
{
    store.load();
    const int count = store.numberOfRecords();
    // The cap of 50 bounds the work per input however many records the loaded file yields.
    for (int i = 0; i < count && i < 50; ++i) {
        // A record the store cannot give back is skipped rather than read.
        if (const ZRDataItem::Ptr record = store.recordAtIndex(i)) {
            for (const QString &key : record->properties())
                (void)record->stringProperty(key);
            (void)record->numberOfChilds();
        }
    }
    store.applyFiltter();
}

// Puts the shared round store through its summary queries, then per-player and per-hole queries,
// so every part of a round read from the damaged file is touched.
void readRound()
{
    SCRoundDC &round = SCRoundDC::sharedInstanceOf();
    (void)round.hasActiveRound();
    (void)round.hasStartedRound();
    (void)round.course();
    (void)round.availableDeductions();
    (void)round.playersSortedByDeduction();
    const qint64 start = round.startingHoleNumber();
    const qint64 end = round.endingHoleNumber();
    // At most 10 players are read, whatever count the file claims.
    const qint64 players = std::min<qint64>(round.numberOfPlayers(), 10);
    for (qint64 p = 0; p < players; ++p) {
        (void)round.getTotalPointsForPlayerAtIndex(p);
        (void)round.getCourseRating(p);
        (void)round.getSlopeRating(p);
        (void)round.getAnalyticsColumnsList(p);
        (void)round.deductionColorForPlayerWithIndex(p);
        // Holes are clamped to 1..18 and passed as indexes: start 0 and end 40 give holes 1 to 18
        // as indexes 0 to 17; start 5 and end 3 give none.
        for (qint64 hole = std::max<qint64>(start, 1); hole <= std::min<qint64>(end, 18); ++hole) {
            (void)round.pointsForPlayerAtIndex(p, hole - 1);
            (void)round.pointTextForPlayerAtIndex(p, hole - 1);
        }
    }
    for (qint64 hole = 1; hole <= 18; ++hole) {
        (void)round.parListOfAllDeductions(hole);
        (void)round.gpsInfoForHole(hole);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    (void)FuzzSupport::appHome();
    const QByteArray bytes = FuzzSupport::bytes(data, size);
    const QString folder
        = Sandbox::documents() + QLatin1Char('/') + ZRRecordKeys::kDataFolder + QLatin1Char('/');
    // The same bytes go into all six data files, so each store meets this input.
    for (const QString &name : { QStringLiteral("settings"), SCRoundDC::kGameFile,
             DirectoryKeys::kFavoredClubs, DirectoryKeys::kFavoredPlaces, QStringLiteral("favoredPeoples"),
             QStringLiteral("gameArchive") }) {
        (void)FuzzSupport::writeAppFile(folder + name + QStringLiteral(".data"), bytes);
    }
    // A new run: every store reads its file afresh.
    SingletonRegistry::resetAll();
    const std::shared_ptr<ZRSettings> settings = ZRSettings::sharedInstanceOf();
    for (const QString &key : settings->properties())
        (void)settings->stringProperty(key);
    readRound();
    readList(SCClubFavoritesDC::sharedInstanceOf());
    readList(SCPlaceFavoritesDC::sharedInstanceOf());
    readList(SCPlayerFavoritesDC::sharedInstanceOf());
    readList(SCRoundArchiveDC::sharedInstanceOf());
    // Resetting again drops every store built from this input before the next input's files are
    // written.
    SingletonRegistry::resetAll();
    return 0;
}
