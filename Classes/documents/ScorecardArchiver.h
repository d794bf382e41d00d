#pragma once

#include <QString>

class SCRoundDC;

// Archives the finished round under a new id: the sheet's picture, the
// screen, print and CSV documents and the round's copy are written first,
// each replacing its file atomically; only when all of them are on disk is
// the archive record added. On any failure the files written so far are
// removed, no record is added and the round stays active, so the user can
// try again. A journal entry (SCArchiveFiles::beginArchiving) lives from
// the first file until the round is finished, so that the next start can
// remove what a killed process left, or finish a round already archived. Main thread (it reads the round as
// the documents do).
class ScorecardArchiver
{
public:
    // The new archive id, or an empty text when archiving failed (logged
    // with the file and the reason).
    static QString archive(SCRoundDC &round);
    // Finishes the archived round (its file goes) and closes the archiving's
    // journal entry; until then the next start would finish it.
    static void finish(SCRoundDC &round, const QString &archiveId);
};
