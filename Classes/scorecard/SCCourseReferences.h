#pragma once

#include "ZRDataItem.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>

// The clubs and courses that the rounds on this device name, so that their
// files in Documents/data are not taken away from under them. The active
// round (file "$game$": chosen, under way or paused) needs its course's tee
// and GPS files and its club's file and logo; an archived round (its copy in
// Documents/archive) needs its club's file and logo, from which its
// documents print the club's logo.
//
// Reads the round files as they are on disk; any thread.
class SCCourseReferences
{
public:
    // The clubs the archived rounds name, kept for several looks (one per
    // club a synchronisation retires): the first look reads every archived
    // round, each later one only the rounds archived since, and forgets
    // those deleted, so the archive is read once however many looks there
    // are. A look lists the archive folder only when the folder changed
    // since the last listing. An archived round is never rewritten with another club while
    // one of these is kept: only the archive's synchronisation rewrites
    // archived rounds, and it runs before the favourites' synchronisation,
    // never beside it.
    // One thread at a time (a worker, then the main thread it waits for).
    class ArchivedRounds
    {
    public:
        // Brings the list up to date with the archive folder.
        void update();
        // The archived rounds as of the last update, with the active round
        // as it is on disk now.
        SCCourseReferences withActiveRound() const;

    private:
        // By archive id: the club the round names (empty for none).
        QHash<QString, QString> m_clubs;
        QSet<QString> m_named;
        // The folder's change time at the last listing, and when that was.
        QDateTime m_folderChanged;
        QDateTime m_listedAt;
    };

    bool namesClub(const QString &clubId) const
    {
        return m_clubs.contains(clubId) || m_archivedClubs.contains(clubId);
    }
    bool namesCourse(const QString &courseId) const { return m_courses.contains(courseId); }

private:
    // The course record of a round file (the first record of its first child).
    static ZRDataItem::Ptr courseOf(const ZRDataItem::Ptr &round);
    void add(const ZRDataItem::Ptr &round, bool isActive);
    void addActiveRound();

    QSet<QString> m_clubs;
    QSet<QString> m_courses;
    // The archived rounds' clubs (shared with the ArchivedRounds it came from).
    QSet<QString> m_archivedClubs;
};
