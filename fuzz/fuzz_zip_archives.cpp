// Zip archives, as downloaded picture archives are unpacked: into a home
// laid out like the app's, through the same step the downloads take. Nothing
// may land anywhere but the pictures folder, and only as plain files.
#include "FuzzSupport.h"
#include "ResourceManager.h"
#include "Sandbox.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::silenceConsole();
    (void)FuzzSupport::appHome();
    const QString caches = Sandbox::caches();
    const QString archive = caches + QStringLiteral("/normal_images.zip");
    if (!FuzzSupport::writeAppFile(archive, FuzzSupport::bytes(data, size)))
        return 0;
    (void)ResourceManager::unzipAndDeleteFile(QUrl::fromLocalFile(archive));

    // Caches holds the pictures folder and, after a failed unpack, the
    // archive; the pictures folder holds plain files only.
    for (const QFileInfo &entry :
        QDir(caches).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        if (entry.fileName() != QLatin1String("Pictures")
            && entry.fileName() != QLatin1String("normal_images.zip"))
            std::abort();
    }
    QDirIterator pictures(
        Sandbox::pictures(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (pictures.hasNext()) {
        const QFileInfo entry(pictures.next());
        if (!entry.isFile() || entry.isSymLink())
            std::abort();
    }
    for (const QString &left : { Sandbox::root() + QStringLiteral("/escaped.png"),
             Sandbox::library() + QStringLiteral("/escaped.png") })
        if (QFileInfo::exists(left))
            std::abort();
    QDir(Sandbox::pictures()).removeRecursively();
    QDir().mkpath(Sandbox::pictures());
    QFile::remove(archive);
    return 0;
}
