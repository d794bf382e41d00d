#pragma once

#include <QString>

// The app's file locations and small file chores. Failures of deleting and
// copying are written to the console and the error log; callers go on.
// Threads: any thread; it keeps no state of its own (the file system is
// the only shared state, and each call is one file operation).
class ZRFileUtility
{
public:
    // The Documents folder.
    static QString basePath();
    // The Caches folder.
    static QString cachePath();
    // Documents/news.
    static QString newsCachePath();

    // Creates the folder (not its missing parents) when nothing is at the path.
    static void createDirectoryIfNeededAtPath(const QString &path);
    // Documents/<name>, created when missing.
    static void createFolderInDocuments(const QString &name);

    // Removes the file or folder, logging "File not deleted: '<path>'" when
    // that fails (also when nothing was there).
    static void deleteFile(const QString &path);

    // The path of the package resource, or a null text.
    static QString pathForResource(const QString &name, const QString &type);

    static bool fileExists(const QString &path);

    // Copies a file or folder to a destination that must not exist yet,
    // logging "Cant copy file to '<destination>'" when that fails.
    static void copyFile(const QString &source, const QString &destination);
};
