#pragma once

#include <QString>
#include <QUrl>
#include <QVariantMap>

// What the app package brings for the rule book: the videos list copied to
// Documents and the packaged picture archives unpacked into Caches, where
// every rule picture lies under its bare file name. Also unpacks archives
// that were downloaded later. Class operations only; may be called from any
// thread (the once-per-run guard is locked; file work is not shared).
class ResourceManager
{
public:
    static inline const QString kVideosFile = QStringLiteral("videos.json");
    static inline const QString kRetinaArchive = QStringLiteral("retina_images.zip");
    static inline const QString kNormalArchive = QStringLiteral("normal_images.zip");
    // Present in Caches once the packaged archives were unpacked.
    static inline const QString kMarkerPicture = QStringLiteral("big_048-4L@3x_PORTRAIT.png");

    // Once per run: copyVideosJsonFile, then copyFilesFromBundle.
    static void prepareCachedFiles();
    static void copyVideosJsonFile();
    static void copyFilesFromBundle();
    // Unpacks a downloaded archive into Caches, its pictures replacing older
    // ones, then deletes it. Only bare picture names are written.
    static void unzipAndDeleteFile(const QUrl &fileUrl);

    static QVariantMap getVideosListJson();
    static void updateVideosListJson(const QVariant &list);

    static QString applicationCacheDirectory();
    static QString applicationDocumentsDirectory();
    static QUrl getUrlForCacheDirectory();
    static QUrl getUrlForDocumentDirectory();

    // Tests: forget that prepareCachedFiles ran in this process.
    static void resetForTesting();
};
