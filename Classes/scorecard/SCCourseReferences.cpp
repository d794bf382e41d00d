#include "SCCourseReferences.h"

#include "SCArchiveFiles.h"
#include "SCRecordKeys.h"
#include "SCRoundDC.h"

#include <QDir>
#include <QFileInfo>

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
    // A round archived or deleted changes the folder's entries, and so its
    // change time. File systems keep that time coarsely: a change within
    // moments of the last listing could keep it, so such a listing is
    // trusted only once it is well past.
    constexpr qint64 kCoarseMs = 2000;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QDateTime changed = QFileInfo(SCArchiveFiles::folderPath()).lastModified().toUTC();
    if (m_listedAt.isValid() && changed.isValid() && changed == m_folderChanged
        && m_folderChanged.msecsTo(m_listedAt) > kCoarseMs)
        return;
    m_folderChanged = changed;
    m_listedAt = now;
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
    m_named.clear();
    for (const QString &clubId : std::as_const(m_clubs)) {
        if (!clubId.isEmpty())
            m_named.insert(clubId);
    }
}

SCCourseReferences SCCourseReferences::ArchivedRounds::withActiveRound() const
{
    SCCourseReferences references;
    references.addActiveRound();
    references.m_archivedClubs = m_named;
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
