/*
 * Keeps the archive list of finished rounds, newest first by added date, and tidies the archive
 * folder at start. finishInterruptedArchiving reads the journal of archivings in progress and the
 * image ids that the list file names, settles each journal entry, and then sweeps the folder for
 * files that no record names. Loading filters out marked records straight after reading the file.
 */
#include "SCRoundArchiveDC.h"

#include "Console.h"
#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"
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
    // Records marked isDeleted are dropped on every load, and without keepSortOrder the filtered
    // list carries no sortOrder, so newest-first sorting returns.
    applyFiltter();
}

bool SCRoundArchiveDC::addRecord(const ZRDataItem::Ptr &record)
{
    return insertRecord(record, SCRecordKeys::kAddedDate, ZRDataItem::SortByDateNewestFirst);
}

int SCRoundArchiveDC::finishInterruptedArchiving()
{
    const QStringList interrupted = SCArchiveFiles::archivingsInProgress();
    const QString listName = QStringLiteral("gameArchive");
    // The path is built only to test whether the list file exists; with no list file no round
    // counts as recorded, so the files of every journalled id are removed.
    const QString listPath
        = QDir(ZRFileUtility::basePath())
              .filePath(ZRRecordKeys::kDataFolder + u'/' + listName + QStringLiteral(".data"));
    QSet<QString> recorded;
    if (QFileInfo::exists(listPath)) {
        const ZRDataItem::Ptr list = ZRDataItem::load(listName, ZRRecordKeys::kDataFolder);
        if (!list) {
            Console::warning(lcScorecard,
                QStringLiteral("Interrupted archiving not tidied: the archive list '%1' could not be read")
                    .arg(listPath));
            // An unreadable list stops the tidying before any file is removed or any journal entry
            // dropped, since the recorded ids are unknown.
            return 0;
        }
        for (const ZRDataItem::Ptr &record : list->children())
            recorded.insert(record->stringProperty(SCRecordKeys::kScorecardImageId));
    }
    int removed = 0;
    const QDir folder(SCArchiveFiles::folderPath());
    // The folder is listed once before the loop, hidden files included.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    for (const QString &id : interrupted) {
        bool allGone = true;
        if (recorded.contains(id)) {
            // Archived, but killed before the round was finished: the active
            // round is the one archived (archiving is one synchronous step).
            const QString roundFile = QDir(ZRFileUtility::basePath())
                                          .filePath(ZRRecordKeys::kDataFolder + u'/' + SCRoundDC::kGameFile
                                              + QStringLiteral(".data"));
            // finishRound runs only when the round file is still present; the journal entry is
            // dropped either way.
            if (QFileInfo::exists(roundFile))
                SCRoundDC::sharedInstanceOf().finishRound();
        } else {
            for (const QString &name : names) {
                // Files are matched by the id their name yields, so every file of one round is
                // removed.
                if (SCArchiveFiles::idOfFileName(name) != id)
                    continue;
                if (QFile::remove(folder.filePath(name))) {
                    ++removed;
                } else {
                    allGone = false;
                    Console::warning(lcScorecard,
                        QStringLiteral("Unfinished archive file '%1' could not be removed")
                            .arg(folder.filePath(name)));
                }
            }
        }
        // An entry stays in the journal while any of its files is left, so the next start tries
        // again.
        if (allGone)
            SCArchiveFiles::endArchiving(id);
    }
    return removed + removeUnrecordedFiles(recorded, listPath);
}

int SCRoundArchiveDC::removeUnrecordedFiles(const QSet<QString> &recorded, const QString &listPath)
{
    // The records of a list set aside as damaged may still be recovered by
    // hand, and their files with them.
    if (QFileInfo::exists(listPath + QStringLiteral(".damaged")))
        return 0;
    int removed = 0;
    const QDir folder(SCArchiveFiles::folderPath());
    // This listing is taken afresh, so files removed in the journal loop no longer appear.
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QString id = SCArchiveFiles::idOfFileName(name);
        // Only the archive's own kinds of file; anything else is not ours.
        if (id.isEmpty() || recorded.contains(id))
            continue;
        if (QFile::remove(folder.filePath(name)))
            ++removed;
        else
            Console::warning(lcScorecard,
                QStringLiteral("Archive file '%1' that no round names could not be removed").arg(folder.filePath(name)));
    }
    return removed;
}
