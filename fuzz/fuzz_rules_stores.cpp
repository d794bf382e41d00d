// Rules content stores (SQLite files), as shipped in the package or
// downloaded.
#include "DatabaseDAO.h"
#include "FuzzSupport.h"
#include "RulesStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    const QString path
        = FuzzSupport::writeScratchFile(QStringLiteral("content.sqlite"), FuzzSupport::bytes(data, size));
    // A search builds its index in the app's caches: keep it in the scratch
    // home (emptied with the scratch folder above), never the user's own.
    (void)FuzzSupport::appHome();
    Sandbox::createStandardFolders();
    (void)RulesStore::contentVersionOfFile(path);
    const std::shared_ptr<RulesStore> store = RulesStore::open(path);
    if (!store->isOpen())
        return 0;
    (void)store->contentVersion();
    DatabaseDAO dao(store);
    (void)dao.allLocations();
    if (const auto items = dao.allBookItems()) {
        for (const auto &item : *items) {
            if (item.id)
                (void)dao.bookItemForId(*item.id);
        }
    }
    (void)dao.allSubtitles();
    (void)dao.allHorizontals();
    (void)dao.allVerticals();
    (void)dao.allCombinations();
    (void)dao.allImages();
    (void)dao.searchBookItems(QStringLiteral("ball"),
        DatabaseDAO::TitleStroke | DatabaseDAO::TextStroke | DatabaseDAO::TitleMatch
            | DatabaseDAO::TextMatch);
    FuzzSupport::finishBackgroundWork();
    return 0;
}
