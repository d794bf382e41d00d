#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>

// What the app package brings for the rule book: the videos list copied to
// Documents and the packaged picture archives unpacked into Caches/Pictures,
// where every rule picture lies under its bare file name. Also unpacks
// archives that were downloaded later. An archive unpacks into a folder of
// its own under Caches, within the limits of ZipArchive's settings; only
// its pictures move on into Pictures, and a marker written there at the end
// says that all of them arrived. Class operations only; may be called from
// any thread (the once-per-run guard is locked; file work is not shared).
class ResourceManager
{
public:
    static inline const QString kVideosFile = QStringLiteral("videos.json");
    static inline const QString kRetinaArchive = QStringLiteral("retina_images.zip");
    static inline const QString kNormalArchive = QStringLiteral("normal_images.zip");
    // The marker in Pictures that an archive's pictures all arrived.
    static QString completionMarker(const QString &archiveName);

    // Once per run: copyVideosJsonFile, then copyFilesFromBundle.
    static void prepareCachedFiles();
    static void copyVideosJsonFile();
    static void copyFilesFromBundle();
    // Unpacks a downloaded archive, its pictures replacing older ones; once
    // all of them arrived, calls `unpacked` and deletes the archive. A failed
    // unpack (damaged, over the limits, a full disk) is logged, keeps the
    // archive and answers false; one stopped by a quit (on a task of the
    // executor) deletes the archive, to be fetched again. Only picture
    // names are written.
    static bool unzipAndDeleteFile(const QUrl &fileUrl, const std::function<void()> &unpacked = {});

    static QVariantMap getVideosListJson();
    static void updateVideosListJson(const QVariant &list);

    static QString applicationCacheDirectory();
    static QString picturesDirectory();
    static QString applicationDocumentsDirectory();
    static QUrl getUrlForCacheDirectory();
    static QUrl getUrlForDocumentDirectory();

    // Tests: forget that prepareCachedFiles ran in this process.
    static void resetForTesting();
};
