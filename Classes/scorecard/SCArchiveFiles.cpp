/*
 * Maps archive ids to file paths and file names back to ids, and keeps a journal of archivings
 * under way as empty marker files in the library's "Archiving" folder. Every function that turns
 * an id into a path checks it with isValidId first and gives an empty or false result otherwise.
 * endings() fixes which files belong to a round and the order remove() visits them in.
 */
#include "SCArchiveFiles.h"

#include "FileFailure.h"
#include "Console.h"
#include "Sandbox.h"
#include "ZRFileUtility.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace SCArchiveFiles {

const QStringList &endings()
{
    // ".html" comes before "_Print.html". idOfFileName accepts a name when the text after the id
    // starts with any of these endings.
    static const QStringList list = { QStringLiteral(".png"), QStringLiteral(".html"),
        QStringLiteral("_Print.html"), QStringLiteral(".csv"), QStringLiteral(".data") };
    return list;
}

bool isValidId(const QString &id)
{
    // An id has 1 to 64 characters and starts with a letter or digit. It can never contain a dot,
    // slash or underscore.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9-]{0,63}$"));
    return pattern.match(id).hasMatch();
}

QString folderPath()
{
    return QDir(ZRFileUtility::basePath()).filePath(kFolder);
}

QString path(const QString &id, const QString &ending)
{
    if (!isValidId(id))
        return {};
    return QDir(folderPath()).filePath(id + ending);
}

QString picturePath(const QString &id)
{
    return path(id, QStringLiteral(".png"));
}

QString idOfFileName(const QString &fileName)
{
    // The id ends at the first "." or "_". Example: in "ab-1_Print.html.tmp" the "_" at index 4
    // comes before the "." at 10, giving "ab-1" with the rest "_Print.html.tmp".
    qsizetype end = fileName.size();
    for (const QChar stop : { u'.', u'_' }) {
        const qsizetype at = fileName.indexOf(stop);
        if (at >= 0)
            end = std::min(end, at);
    }
    const QString id = fileName.left(end);
    if (!isValidId(id))
        return {};
    // The match is a prefix match, so a temporary name that adds text after an ending still maps
    // to its round. "ab-1.txt" maps to nothing.
    const QStringView rest = QStringView(fileName).mid(end);
    for (const QString &ending : endings()) {
        if (rest.startsWith(ending))
            return id;
    }
    return {};
}

namespace {

QString journalFolder()
{
    return QDir(Sandbox::library()).filePath(QStringLiteral("Archiving"));
}

} // namespace

bool beginArchiving(const QString &id)
{
    // mkpath also succeeds when the folder already exists.
    if (!isValidId(id) || !QDir().mkpath(journalFolder()))
        return false;
    // An empty marker: made in one step (a temporary file beside it could
    // itself be left by a kill, with a name no entry has).
    QFile entry(QDir(journalFolder()).filePath(id));
    // WriteOnly creates or truncates the marker, so beginning the same id twice leaves one marker.
    // The file closes when entry goes out of scope.
    if (entry.open(QIODevice::WriteOnly))
        return true;
    FileFailure::saveFailed(entry.fileName(), entry.errorString());
    return false;
}

void endArchiving(const QString &id)
{
    // A marker that is already gone is not an error, because the result of remove is ignored.
    if (isValidId(id))
        QFile::remove(QDir(journalFolder()).filePath(id));
}

QStringList archivingsInProgress()
{
    QStringList ids;
    // Names that are not valid ids are skipped, so stray files never show up as archivings.
    for (const QString &name : QDir(journalFolder()).entryList(QDir::Files)) {
        if (isValidId(name))
            ids.append(name);
    }
    return ids;
}

bool remove(const QString &id)
{
    if (!isValidId(id))
        return false;
    bool allGone = true;
    for (const QString &ending : endings()) {
        const QString file = path(id, ending);
        if (!QFileInfo::exists(file))
            continue;
        ZRFileUtility::deleteFile(file);
        // Success is judged by whether the file still exists afterwards. Files that were absent
        // from the start do not count against the result.
        allGone = allGone && !QFileInfo::exists(file);
    }
    return allGone;
}

} // namespace SCArchiveFiles
