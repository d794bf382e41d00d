#pragma once

#include <QString>
#include <QUrl>

// File chores of the app: extracting the picture archives, copying a file
// into place once, and keeping a file out of device backups.
// Threads: any thread; it keeps no state of its own.
class AppUtility
{
public:
    // Extracts the archive below the folder, replacing existing files; YES
    // when the archive opened and every entry was extracted. Entries that are
    // links or would land outside the folder are refused.
    static bool unzipFile(const QString &zipPath, const QString &folder);

    // Copies the source to the destination when nothing is there yet; YES
    // when the copy was made.
    static bool copyFile(const QString &source, const QString &destination);

    // Marks the file so that backups leave it out (the extended attribute
    // "user.com.apple.MobileBackup" = 1); NO when the file system refuses.
    static bool addSkipBackupAttributeToItemAtURL(const QUrl &url);
};
