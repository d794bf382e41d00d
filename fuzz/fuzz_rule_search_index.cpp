// A rule search index file found in the app's caches (an earlier run's,
// or one damaged since): the whole-file check, SQLite reading it through
// the page checks, and the index opened for a store and searched.
#include "FuzzSupport.h"
#include "IntactFiles.h"
#include "RuleSearchIndex.h"
#include "RulesStore.h"
#include "SqliteVfs.h"

#include <sqlite3.h>

namespace {

const char *const kQueries[] = {
    "SELECT name, length(value) FROM meta",
    "SELECT count(*), max(title_stroke) FROM summary",
    "SELECT rowid FROM folded WHERE folded MATCH '\"bal\"'",
    "SELECT gram, field, length(rules) FROM folded_short",
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    (void)FuzzSupport::appHome();
    Sandbox::createStandardFolders();
    // A store of one rule, for the index to be opened for (or built from).
    const QString storePath = Sandbox::documents() + QStringLiteral("/QuarnSuite_0_1_2019.sqlite");
    {
        const std::shared_ptr<RulesStore> store = RulesStore::open(storePath);
        if (!store->isOpen()
            || !store->exec("INSERT INTO bookitem (id, title_stroke) SELECT 1, 'Ball at rest'"
                            " WHERE NOT EXISTS (SELECT 1 FROM bookitem)"))
            return 0;
    }
    const QString indexPath = RuleSearchIndex::pathForStore(storePath);
    if (!FuzzSupport::writeAppFile(indexPath, FuzzSupport::bytes(data, size)))
        return 0;

    (void)IntactFiles::check(indexPath);
    // SQLite over the bytes as they are: every page it reads is checked.
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(
            QFile::encodeName(indexPath).constData(), &db, SQLITE_OPEN_READONLY, SqliteVfs::checked())
        == SQLITE_OK) {
        for (const char *query : kQueries)
            sqlite3_exec(db, query, nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(db);

    const std::shared_ptr<RulesStore> store = RulesStore::open(storePath);
    if (auto index = RuleSearchIndex::open(*store, indexPath)) {
        (void)index->search(QStringLiteral("ball"), 0xF);
        (void)index->search(QStringLiteral("b"), 0xF);
        if (index->ruleCount() > 0)
            (void)index->summary(0);
    }
    FuzzSupport::finishBackgroundWork();
    QFile::remove(indexPath);
    IntactFiles::forget(indexPath);
    return 0;
}
