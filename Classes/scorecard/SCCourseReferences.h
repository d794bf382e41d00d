#pragma once

#include "ZRDataItem.h"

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
    static SCCourseReferences collect();

    bool namesClub(const QString &clubId) const { return m_clubs.contains(clubId); }
    bool namesCourse(const QString &courseId) const { return m_courses.contains(courseId); }

private:
    // The course record of a round file (the first record of its first child).
    static ZRDataItem::Ptr courseOf(const ZRDataItem::Ptr &round);
    void add(const ZRDataItem::Ptr &round, bool isActive);

    QSet<QString> m_clubs;
    QSet<QString> m_courses;
};
