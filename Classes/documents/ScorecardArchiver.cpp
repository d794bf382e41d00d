/*
 * Archives the active round under a new upper-case UUID: the id goes into the archiving journal
 * before any file, then the picture, the documents and the round's copy are written in that order.
 * If any step fails, the files are removed and no id is returned. finish() then finishes the round
 * and closes the journal entry, in that order.
 */
#include "ScorecardArchiver.h"

#include "AppState.h"
#include "Console.h"
#include "SCArchiveFiles.h"
#include "SCDocGenerator.h"
#include "SCRoundDC.h"
#include "SCScorecardSheet.h"

#include <QDir>
#include <QUuid>

QString ScorecardArchiver::archive(SCRoundDC &round)
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    const QString folder = SCArchiveFiles::folderPath();
    // Noted first, so that the next start can remove what a crash leaves.
    if (!SCArchiveFiles::beginArchiving(id)) {
        Console::warning(
            lcDocuments, QStringLiteral("Round not archived: the archiving journal could not be written"));
        return {};
    }
    // The && chain runs each step only while every earlier one succeeded, so the first failure
    // skips the rest and archiveWithScorecard, the record, is never reached.
    bool written = QDir().mkpath(folder);
    written = written && SCScorecardSheet::forRound(round).savePng(SCArchiveFiles::picturePath(id));
    written = written && SCDocGenerator::writeDocuments(folder, id);
    // The round's copy, then the record: the record is the last step.
    written = written && round.archiveWithScorecard(id);
    if (!written) {
        // The journal entry is closed only once the files are gone; if removal fails it stays
        // open.
        if (SCArchiveFiles::remove(id))
            SCArchiveFiles::endArchiving(id);
        Console::warning(lcDocuments,
            QStringLiteral("Round not archived: the files of %1 in '%2' could not all be written")
                .arg(id, folder));
        return {};
    }
    // The shared file name changes only on success, so a failed attempt leaves it as it was.
    AppState::shared().sFileName = id;
    return id;
}

void ScorecardArchiver::finish(SCRoundDC &round, const QString &archiveId)
{
    // The round is finished before the entry closes, so a stop between the two calls still leaves
    // the entry open.
    round.finishRound();
    SCArchiveFiles::endArchiving(archiveId);
}
