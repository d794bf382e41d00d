/*
 * Turns club and course ids into file names and paths under the data folder, and reads a few
 * values off directory records. Each file-name helper goes through checkedName, which returns a
 * null text for an id that fails isValidId. recordFilePath and thumbnailPath then give a null
 * path, and saveRecord and removeFileIfPresent do nothing with an empty name or path. joinedIds
 * filters the children's ids with the same check.
 */
#include "DirectoryRecords.h"

#include "Console.h"
#include "DirectoryKeys.h"
#include "NumberText.h"
#include "ZRFileUtility.h"

#include <QFileInfo>

using namespace DirectoryKeys;

namespace {

// An all-digit id longer than this is rejected, even when it fits within kMaxBackendIdLength.
constexpr int kMaxIdDigits = 18;
// Clubs and courses read from the account backend carry its object ids.
constexpr int kMaxBackendIdLength = 32;

// For a valid id this returns prefix plus id, e.g. "club-" and "1234" give "club-1234". Otherwise
// it logs the id and returns a null text, which callers treat as no file.
QString checkedName(const QString &prefix, const QString &id)
{
    if (DirectoryRecords::isValidId(id))
        return prefix + id;
    Console::warning(lcDirectory,
        QStringLiteral("Ignoring a record id that is not a plain number or backend id: '%1'").arg(id));
    return QString();
}

QString dataFolderPath()
{
    return ZRFileUtility::basePath() + QLatin1Char('/') + kDataFolder;
}

} // namespace

bool DirectoryRecords::isValidId(const QString &id)
{
    if (id.isEmpty() || id.size() > kMaxBackendIdLength)
        return false;
    // Set once any ASCII letter appears; an id of digits alone must fit the shorter limit, so a
    // 20-digit id fails while "5f3a" passes.
    bool letters = false;
    for (const QChar c : id) {
        const bool letter = (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        // Any character outside a-z, A-Z and 0-9, such as '/', '.', '-' or a non-ASCII letter,
        // rejects the id at once.
        if (!letter && (c < QLatin1Char('0') || c > QLatin1Char('9')))
            return false;
        letters = letters || letter;
    }
    // A number is the web service's id; a backend id has letters.
    return letters || id.size() <= kMaxIdDigits;
}

QString DirectoryRecords::clubFileName(const QString &clubId)
{
    return checkedName(QStringLiteral("club-"), clubId);
}

QString DirectoryRecords::scorecardFileName(const QString &courseId)
{
    return checkedName(QStringLiteral("scorecard-"), courseId);
}

QString DirectoryRecords::xdataFileName(const QString &courseId)
{
    return checkedName(QStringLiteral("xdata-"), courseId);
}

QString DirectoryRecords::recordFilePath(const QString &fileName)
{
    // A null name from a rejected id gives a null path here rather than a path in the data folder.
    if (fileName.isEmpty())
        return QString();
    return dataFolderPath() + QLatin1Char('/') + fileName + QStringLiteral(".data");
}

QString DirectoryRecords::thumbnailPath(const QString &clubId)
{
    const QString name = checkedName(QStringLiteral("thumbnail-"), clubId);
    // Without this check a rejected id would give "<data>/.jpg".
    return name.isEmpty() ? QString() : dataFolderPath() + QLatin1Char('/') + name + QStringLiteral(".jpg");
}

bool DirectoryRecords::saveRecord(const ZRDataItem::Ptr &record, const QString &fileName)
{
    if (!record || fileName.isEmpty())
        return false;
    // The folder is set just before saving, so only the file name decides which file is written.
    record->setFolder(kDataFolder);
    // The record layer writes atomically and logs a failure with its reason.
    return record->save(fileName);
}

void DirectoryRecords::removeFileIfPresent(const QString &path)
{
    // The existence check means a missing file is never passed to deleteFile.
    if (!path.isEmpty() && QFileInfo::exists(path))
        ZRFileUtility::deleteFile(path);
}

QString DirectoryRecords::joinedIds(const ZRDataItem::Ptr &root)
{
    QStringList ids;
    if (root) {
        for (const ZRDataItem::Ptr &child : root->children()) {
            const QString id = child->stringProperty(kId);
            // Later readers make file names of these.
            if (isValidId(id))
                ids.append(id);
        }
    }
    // Ids keep the children's order, e.g. ids 12, "../x" and 40 give "12,40".
    return ids.join(QLatin1Char(','));
}

bool DirectoryRecords::isMetric(const ZRDataItem::Ptr &course)
{
    const QString unit = course ? course->stringProperty(kMeasuredIn) : QString();
    // A missing course or unit counts as metric; any other value, e.g. "yard", gives false.
    return unit.isEmpty() || unit == QStringLiteral("meter");
}

std::optional<DirectoryRecords::GeoPoint> DirectoryRecords::gpsPoint(
    const ZRDataItem::Ptr &hole, const QString &which)
{
    if (!hole)
        return std::nullopt;
    const double latitude = NumberText::doubleValue(hole->stringProperty(QStringLiteral("lat_gps_") + which));
    const double longitude
        = NumberText::doubleValue(hole->stringProperty(QStringLiteral("long_gps_") + which));
    // A zero coordinate counts as missing, so a point exactly on the equator or the prime meridian
    // also gives none.
    if (latitude == 0 || longitude == 0)
        return std::nullopt;
    return GeoPoint { latitude, longitude };
}
