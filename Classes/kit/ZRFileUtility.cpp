/*
 * Finds the app's folders through the sandbox and the bundle, and does small file chores with
 * std::filesystem on paths converted from Qt strings. Deleting and copying report each failure
 * both as a console warning and as a line in the error log, then return normally. Creating a
 * folder fails silently.
 */
#include "ZRFileUtility.h"

#include "Bundle.h"
#include "Console.h"
#include "Sandbox.h"
#include "ZRLogging.h"

#include <QFile>

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString &path)
{
    // encodeName turns the text into the file system's local 8-bit encoding, so std::filesystem
    // sees the same bytes that Qt's own file calls would use.
    return fs::path(QFile::encodeName(path).toStdString());
}

// Present in any form, a dangling link included.
bool somethingAt(const fs::path &path)
{
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present; a failed status
    // check counts as nothing there.
    return fs::symlink_status(path, error).type() != fs::file_type::not_found && !error;
}

void reportFailure(const QString &message)
{
    Console::warning(lcKit, message);
    ZRLogging::error(message);
}

} // namespace

QString ZRFileUtility::basePath()
{
    return Sandbox::documents();
}

QString ZRFileUtility::cachePath()
{
    return Sandbox::caches();
}

QString ZRFileUtility::newsCachePath()
{
    return basePath() + QStringLiteral("/news");
}

void ZRFileUtility::createDirectoryIfNeededAtPath(const QString &path)
{
    const fs::path target = toPath(path);
    // Anything at the path, a plain file included, counts as done, and no failure is reported.
    if (somethingAt(target))
        return;
    std::error_code error;
    // The error is collected and dropped, so a missing parent or a refused permission leaves no
    // folder and gives no message.
    fs::create_directory(target, error);
}

void ZRFileUtility::createFolderInDocuments(const QString &name)
{
    createDirectoryIfNeededAtPath(QStringLiteral("%1/%2").arg(basePath(), name));
}

void ZRFileUtility::deleteFile(const QString &path)
{
    const fs::path target = toPath(path);
    std::error_code error;
    // remove_all returns uintmax_t(-1) on failure; an empty path and a path with nothing at it
    // take the same failure branch.
    if (path.isEmpty() || !somethingAt(target)
        || fs::remove_all(target, error) == static_cast<std::uintmax_t>(-1) || error)
        reportFailure(QStringLiteral("File not deleted: '%1'").arg(path));
}

QString ZRFileUtility::pathForResource(const QString &name, const QString &type)
{
    return Bundle::pathForResource(name, type);
}

bool ZRFileUtility::fileExists(const QString &path)
{
    return !path.isEmpty() && QFile::exists(path);
}

void ZRFileUtility::copyFile(const QString &source, const QString &destination)
{
    const fs::path from = toPath(source);
    const fs::path to = toPath(destination);
    std::error_code error;
    // Like the platform's copy: an existing destination is a failure, never overwritten.
    if (source.isEmpty() || destination.isEmpty() || !somethingAt(from) || somethingAt(to)) {
        reportFailure(QStringLiteral("Cant copy file to '%1'").arg(destination));
        return;
    }
    // recursive copies a folder's contents, and copy_symlinks copies links as links rather than
    // their targets.
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    if (error)
        reportFailure(QStringLiteral("Cant copy file to '%1'").arg(destination));
}
