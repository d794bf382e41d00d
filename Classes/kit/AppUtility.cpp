/*
 * Thin wrappers over the kit's archive and file helpers, plus one extended-attribute write. None
 * of them keeps state, so each call stands alone.
 */
#include "AppUtility.h"

#include "AtomicFile.h"
#include "DeviceInfo.h"
#include "NumberText.h"
#include "ZipArchive.h"

#include <QFile>

#include <sys/xattr.h>

bool AppUtility::unzipFile(const QString &zipPath, const QString &folder)
{
    return ZipArchive::extract(zipPath, folder);
}

bool AppUtility::copyFile(const QString &source, const QString &destination)
{
    // An existing destination is never overwritten; the call fails instead of copying.
    if (QFile::exists(destination))
        return false;
    return AtomicFile::copy(source, destination);
}

bool AppUtility::addSkipBackupAttributeToItemAtURL(const QUrl &url)
{
    // A system version that reads as 5 or lower gets false without trying the write.
    if (NumberText::doubleValue(DeviceInfo::current().systemVersion) <= 5)
        return false;
    if (!url.isLocalFile())
        return false;
    const QByteArray path = QFile::encodeName(url.toLocalFile());
    // Linux keeps attributes of ordinary users under the "user." namespace.
    const char value = 1;
    return setxattr(path.constData(), "user.com.apple.MobileBackup", &value, 1, 0) == 0;
}
