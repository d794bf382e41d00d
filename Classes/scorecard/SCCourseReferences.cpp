#include "SCCourseReferences.h"

#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"

#include <QDir>

SCCourseReferences SCCourseReferences::collect()
{
    SCCourseReferences references;
    references.add(ZRDataItem::load(SCRoundDC::kGameFile, ZRRecordKeys::kDataFolder), true);
    const QDir archive(SCArchiveFiles::folderPath());
    for (const QString &name : archive.entryList({ QStringLiteral("*.data") }, QDir::Files)) {
        const QString id = SCArchiveFiles::idOfFileName(name);
        if (!id.isEmpty() && name == id + QStringLiteral(".data"))
            references.add(ZRDataItem::load(id, SCArchiveFiles::kFolder), false);
    }
    return references;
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
