#include "ResourceManager.h"

#include "AtomicFile.h"
#include "Bundle.h"
#include "CacheFile.h"
#include "Console.h"
#include "Executor.h"
#include "FileFailure.h"
#include "FirebaseManager.h"
#include "PlainFile.h"
#include "Sandbox.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex s_mutex;
bool s_prepared = false;

enum class Flatten { FillGaps, Replace };

QString baseName(const QString &archiveName)
{
    return archiveName.endsWith(QLatin1String(".zip")) ? archiveName.chopped(4)
                                                       : QFileInfo(archiveName).completeBaseName();
}

// Moves the pictures of an unpacked archive into Pictures: the plain files
// in its folder named like the archive, as the archives are laid out.
// Other entries stay behind and go with the unpack folder.
bool movePictures(const QString &unpacked, const QString &archiveBase, Flatten mode)
{
    const QString pictures = Sandbox::pictures();
    const QFileInfoList files = QDir(unpacked + QLatin1Char('/') + archiveBase)
                                    .entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    bool allMoved = true;
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (!CacheFile::isPictureName(name)) {
            Console::log(
                QStringLiteral("Archive entry refused, not a picture name: %1").arg(Console::escaped(name)));
            continue;
        }
        const QString target = pictures + QLatin1Char('/') + name;
        if (mode == Flatten::FillGaps && QFileInfo::exists(target))
            continue;
        // The unpacked folder is ours and goes afterwards, so its files move
        // rather than copy; a rename replaces an older picture in one step.
        std::error_code error;
        fs::rename(fs::path(QFile::encodeName(file.filePath()).toStdString()),
            fs::path(QFile::encodeName(target).toStdString()), error);
        if (error) {
            Console::warning(lcShell,
                QStringLiteral("Picture not stored: %1 (%2)")
                    .arg(target, QString::fromStdString(error.message())));
            allMoved = false;
        }
    }
    return allMoved;
}

// Unpacks one archive into <Caches>/<archive name>, moves its pictures and
// writes its completion marker; false (logged) when anything failed.
bool unpackPictures(const QString &archivePath, const QString &archiveName, Flatten mode)
{
    const QString base = baseName(archiveName);
    const QString unpacked = Sandbox::caches() + QLatin1Char('/') + base;
    // Left over from an unpack that was cut short.
    QDir(unpacked).removeRecursively();
    QString error;
    bool ok = QDir().mkpath(Sandbox::pictures());
    if (!ok)
        error = QStringLiteral("the pictures folder cannot be made");
    ok = ok && ZipArchive::extract(archivePath, unpacked, ZipArchive::Limits::fromSettings(), &error);
    if (ok && !movePictures(unpacked, base, mode)) {
        ok = false;
        error = QStringLiteral("not every picture could be stored");
    }
    QDir(unpacked).removeRecursively();
    if (!ok) {
        // A quit cut it short: no fault of the archive, and no news.
        if (Executor::currentStop().stopRequested())
            qCDebug(lcShell) << "Picture archive unpack stopped:" << archivePath;
        else
            Console::warning(
                lcShell, QStringLiteral("Picture archive not unpacked: %1: %2").arg(archivePath, error));
        return false;
    }
    // Once, after all pictures: they can be unpacked again, so only the
    // marker waits for the disk.
    const QString marker = ResourceManager::completionMarker(archiveName);
    return AtomicFile::write(marker, archiveName.toUtf8()); // reports a failure
}

// A folder's address ends in "/", so that a name resolved against it lies
// inside the folder rather than beside it. No folder, no address.
QUrl folderUrl(const QString &path)
{
    if (path.isEmpty())
        return {};
    return QUrl::fromLocalFile(path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/'));
}

} // namespace

QString ResourceManager::completionMarker(const QString &archiveName)
{
    return Sandbox::pictures() + QStringLiteral("/.") + baseName(archiveName) + QStringLiteral(".complete");
}

void ResourceManager::prepareCachedFiles()
{
    {
        std::lock_guard lock(s_mutex);
        if (s_prepared)
            return;
        s_prepared = true;
    }
    copyVideosJsonFile();
    copyFilesFromBundle();
}

void ResourceManager::resetForTesting()
{
    std::lock_guard lock(s_mutex);
    s_prepared = false;
}

void ResourceManager::copyVideosJsonFile()
{
    const QString target = applicationDocumentsDirectory() + QLatin1Char('/') + kVideosFile;
    if (QFileInfo::exists(target))
        return;
    const QString source = Bundle::pathForResource(kVideosFile);
    if (!source.isEmpty())
        AtomicFile::copy(source, target); // reports a failure
}

void ResourceManager::copyFilesFromBundle()
{
    for (const QString &archive : { kRetinaArchive, kNormalArchive }) {
        if (QFileInfo::exists(completionMarker(archive)))
            continue;
        // Without the marker the archive's pictures are not all here (a new
        // home, or the pictures folder was cleared): a date recorded for an
        // earlier download no longer stands for them.
        FirebaseManager::forgetFileDate(archive);
        const QString path = Bundle::pathForResource(archive);
        if (!path.isEmpty())
            unpackPictures(path, archive, Flatten::FillGaps);
    }
}

bool ResourceManager::unzipAndDeleteFile(const QUrl &fileUrl, const std::function<void()> &unpacked)
{
    const QString path = fileUrl.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    // An archive named like a picture folder of ours only; anything else
    // would unpack into (and then delete) a folder it does not own.
    if (path.isEmpty() || !CacheFile::isPictureName(name) || !CacheFile::isPictureName(baseName(name)))
        return false;
    if (!unpackPictures(path, name, Flatten::Replace)) {
        // Stopped by a quit, the archive goes: its date is not recorded, so
        // the next start fetches it whole again rather than find a
        // download no one unpacks.
        if (Executor::currentStop().stopRequested())
            QFile::remove(path);
        return false;
    }
    if (unpacked)
        unpacked();
    QFile::remove(path);
    return true;
}

QVariantMap ResourceManager::getVideosListJson()
{
    QFile file(applicationDocumentsDirectory() + QLatin1Char('/') + kVideosFile);
    if (!PlainFile::open(file))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

void ResourceManager::updateVideosListJson(const QVariant &list)
{
    if (list.typeId() != QMetaType::QVariantMap)
        return;
    const QString path = applicationDocumentsDirectory() + QLatin1Char('/') + kVideosFile;
    AtomicFile::write(
        path, QJsonDocument(QJsonObject::fromVariantMap(list.toMap())).toJson(QJsonDocument::Compact));
}

QString ResourceManager::applicationCacheDirectory()
{
    return Sandbox::caches();
}

QString ResourceManager::applicationDocumentsDirectory()
{
    return Sandbox::documents();
}

QString ResourceManager::picturesDirectory()
{
    return Sandbox::pictures();
}

QUrl ResourceManager::getUrlForCacheDirectory()
{
    return folderUrl(applicationCacheDirectory());
}

QUrl ResourceManager::getUrlForDocumentDirectory()
{
    return folderUrl(applicationDocumentsDirectory());
}
