#include "SCRoundArchiveDC.h"

#include "Console.h"
#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SharedInstance.h"
#include "ZRFileUtility.h"
#include "ZRRecordKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

SCRoundArchiveDC::SCRoundArchiveDC()
    : SCListStore(QStringLiteral("gameArchive"), SCRecordKeys::kObjectId, false)
{
    load();
}

SCRoundArchiveDC &SCRoundArchiveDC::sharedInstanceOf()
{
    static SharedInstance<SCRoundArchiveDC> shared;
    return shared.get([] { return std::make_unique<SCRoundArchiveDC>(); });
}

void SCRoundArchiveDC::load()
{
    SCListStore::load();
    applyFiltter();
}

bool SCRoundArchiveDC::addRecord(const ZRDataItem::Ptr &record)
{
    return insertRecord(record, SCRecordKeys::kAddedDate, ZRDataItem::SortByDateNewestFirst);
}

int SCRoundArchiveDC::removeUnrecordedFiles()
{
    const QString listName = QStringLiteral("gameArchive");
    const QString listPath
        = QDir(ZRFileUtility::basePath())
              .filePath(ZRRecordKeys::kDataFolder + u'/' + listName + QStringLiteral(".data"));
    QSet<QString> recorded;
    if (QFileInfo::exists(listPath)) {
        const ZRDataItem::Ptr list = ZRDataItem::load(listName, ZRRecordKeys::kDataFolder);
        if (!list) {
            Console::warning(lcScorecard,
                QStringLiteral("Archive folder not tidied: the archive list '%1' could not be read")
                    .arg(listPath));
            return 0;
        }
        for (const ZRDataItem::Ptr &record : list->children())
            recorded.insert(record->stringProperty(SCRecordKeys::kScorecardImageId));
    }
    int removed = 0;
    const QDir folder(SCArchiveFiles::folderPath());
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QString id = SCArchiveFiles::idOfFileName(name);
        if (id.isEmpty() || recorded.contains(id))
            continue;
        if (QFile::remove(folder.filePath(name)))
            ++removed;
        else
            Console::warning(lcScorecard,
                QStringLiteral("Unfinished archive file '%1' could not be removed")
                    .arg(folder.filePath(name)));
    }
    return removed;
}
