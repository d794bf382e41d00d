#include "ResourceManager.h"

#include "Bundle.h"
#include "CacheFile.h"
#include "Console.h"
#include "FileFailure.h"
#include "Sandbox.h"
#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <filesystem>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {

std::mutex s_mutex;
bool s_prepared = false;

enum class Flatten { FillGaps, Replace };

// Moves the files of <Caches>/<folder> to Caches under their bare names,
// then deletes the folder. Sub-folders and names that are not plain file
// names stay behind and go with the folder.
void flatten(const QString &folderName, Flatten mode)
{
    const QString caches = Sandbox::caches();
    const QString folder = caches + QLatin1Char('/') + folderName;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo &file : files) {
        const QString name = file.fileName();
        if (!CacheFile::isBaseName(name))
            continue;
        const QString target = caches + QLatin1Char('/') + name;
        if (mode == Flatten::FillGaps && QFileInfo::exists(target))
            continue;
        // The unpacked folder is ours and goes afterwards, so its files move
        // rather than copy; a rename replaces an older picture in one step.
        std::error_code error;
        fs::rename(fs::path(QFile::encodeName(file.filePath()).toStdString()),
            fs::path(QFile::encodeName(target).toStdString()), error);
        if (error)
            Console::warning(lcShell,
                QStringLiteral("Picture not stored: %1 (%2)")
                    .arg(target, QString::fromStdString(error.message())));
    }
    QDir(folder).removeRecursively();
}

QString baseName(const QString &archiveName)
{
    return archiveName.endsWith(QLatin1String(".zip")) ? archiveName.chopped(4)
                                                       : QFileInfo(archiveName).completeBaseName();
}

} // namespace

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
    if (!source.isEmpty() && !QFile::copy(source, target))
        Console::warning(lcShell, QStringLiteral("Cant copy file to '%1'").arg(target));
}

void ResourceManager::copyFilesFromBundle()
{
    const QString caches = applicationCacheDirectory();
    if (!QFileInfo::exists(caches + QLatin1Char('/') + kMarkerPicture)) {
        for (const QString &archive : { kRetinaArchive, kNormalArchive }) {
            const QString path = Bundle::pathForResource(archive);
            if (!path.isEmpty())
                ZipArchive::extract(path, caches);
        }
    }
    flatten(baseName(kRetinaArchive), Flatten::FillGaps);
    flatten(baseName(kNormalArchive), Flatten::FillGaps);
}

void ResourceManager::unzipAndDeleteFile(const QUrl &fileUrl)
{
    const QString path = fileUrl.toLocalFile();
    const QString name = QFileInfo(path).fileName();
    if (path.isEmpty() || !CacheFile::isBaseName(name))
        return;
    const QString caches = applicationCacheDirectory();
    ZipArchive::extract(path, caches);
    const QString folder = baseName(name);
    // An archive named like a picture folder of ours only; anything else
    // would flatten (and then delete) a folder it does not own.
    if (!folder.isEmpty() && CacheFile::isBaseName(folder))
        flatten(folder, Flatten::Replace);
    QFile::remove(path);
}

QVariantMap ResourceManager::getVideosListJson()
{
    QFile file(applicationDocumentsDirectory() + QLatin1Char('/') + kVideosFile);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    return document.isObject() ? document.object().toVariantMap() : QVariantMap();
}

void ResourceManager::updateVideosListJson(const QVariant &list)
{
    if (list.typeId() != QMetaType::QVariantMap)
        return;
    const QString path = applicationDocumentsDirectory() + QLatin1Char('/') + kVideosFile;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject::fromVariantMap(list.toMap())).toJson(QJsonDocument::Compact))
            < 0
        || !file.commit())
        FileFailure::saveFailed(path, file.errorString());
}

QString ResourceManager::applicationCacheDirectory()
{
    return Sandbox::caches();
}

QString ResourceManager::applicationDocumentsDirectory()
{
    return Sandbox::documents();
}

QUrl ResourceManager::getUrlForCacheDirectory()
{
    return QUrl::fromLocalFile(applicationCacheDirectory());
}

QUrl ResourceManager::getUrlForDocumentDirectory()
{
    return QUrl::fromLocalFile(applicationDocumentsDirectory());
}
