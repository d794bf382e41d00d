#include "SCCourseReferences.h"

#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"

#include <QDir>

namespace {

// The ids of the archived rounds whose round file is there.
QStringList archivedRoundIds()
{
    QStringList ids;
    const QDir archive(SCArchiveFiles::folderPath());
    for (const QString &name : archive.entryList({ QStringLiteral("*.data") }, QDir::Files)) {
        const QString id = SCArchiveFiles::idOfFileName(name);
        if (!id.isEmpty() && name == id + QStringLiteral(".data"))
            ids << id;
    }
    return ids;
}

} // namespace

void SCCourseReferences::ArchivedRounds::update()
{
    QHash<QString, QString> clubs;
    for (const QString &id : archivedRoundIds()) {
        if (const auto known = m_clubs.constFind(id); known != m_clubs.constEnd()) {
            clubs.insert(id, *known);
            continue;
        }
        const ZRDataItem::Ptr course = courseOf(ZRDataItem::load(id, SCArchiveFiles::kFolder));
        clubs.insert(id, course ? course->stringProperty(SCRecordKeys::kClubId) : QString());
    }
    m_clubs = std::move(clubs);
}

SCCourseReferences SCCourseReferences::ArchivedRounds::withActiveRound() const
{
    SCCourseReferences references;
    references.addActiveRound();
    for (const QString &clubId : m_clubs) {
        if (!clubId.isEmpty())
            references.m_clubs.insert(clubId);
    }
    return references;
}

void SCCourseReferences::addActiveRound()
{
    add(ZRDataItem::load(SCRoundDC::kGameFile, ZRRecordKeys::kDataFolder), true);
}

ZRDataItem::Ptr SCCourseReferences::courseOf(const ZRDataItem::Ptr &round)
{
    const ZRDataItem::Ptr holder = round && round->numberOfChilds() > 0 ? round->childrenAtIndex(0) : nullptr;
    return holder && holder->numberOfChilds() > 0 ? holder->childrenAtIndex(0) : nullptr;
}

void SCCourseReferences::add(const ZRDataItem::Ptr &round, bool isActive)
{
    const ZRDataItem::Ptr course = courseOf(round);
    if (!course)
        return;
    const QString clubId = course->stringProperty(SCRecordKeys::kClubId);
    if (!clubId.isEmpty())
        m_clubs.insert(clubId);
    const QString courseId = course->stringProperty(ZRRecordKeys::kId);
    if (isActive && !courseId.isEmpty())
        m_courses.insert(courseId);
}
