/*
 * Unpacks a zip archive into a folder with minizip, walking the archive's directory twice.
 * withinLimits first walks every entry and refuses the whole archive if the entry count, total
 * size or packing ratio is over the limits. extract then walks the entries again: safeSegments
 * turns each name into folder segments, makeFolders creates the folders and extractFile writes
 * each file. Entry failures other than a stop are noted and the walk goes on, so the reason
 * returned is the last one set.
 */
#include "ZipArchive.h"

#include "AtomicFile.h"
#include "Executor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryFile>

#include <unzip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Uses Qt's local file-name encoding, the same encodeName applied to each segment later, so paths
// built from both parts match on disk.
fs::path toPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

// Owns the minizip handle. The handle is null when the file could not be opened as a zip, is
// closed once in the destructor, and cannot be copied, so it is never closed twice.
class ArchiveReader
{
public:
    explicit ArchiveReader(const QString &path)
        : m_file(unzOpen64(QFile::encodeName(path).constData()))
    { }
    ~ArchiveReader()
    {
        if (m_file)
            unzClose(m_file);
    }
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    unzFile handle() const { return m_file; }

private:
    unzFile m_file;
};

struct Entry
{
    QString name;
    quint32 externalAttributes = 0;
    // The uncompressed size from the directory, clamped to INT64_MAX / 2; extractFile uses it as
    // the ceiling on bytes written.
    qint64 size = 0;
};

bool readEntryInfo(unzFile file, Entry &entry)
{
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return false;
    QByteArray name(static_cast<qsizetype>(info.size_filename), '\0');
    if (unzGetCurrentFileInfo64(
            file, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0, nullptr, 0)
        != UNZ_OK)
        return false;
    entry.name = QString::fromUtf8(name);
    entry.externalAttributes = static_cast<quint32>(info.external_fa);
    entry.size = qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(INT64_MAX / 2)));
    return true;
}

bool isLink(const Entry &entry)
{
    // Unix tools keep the file mode in the upper half of the attributes.
    return ((entry.externalAttributes >> 16) & S_IFMT) == S_IFLNK;
}

// The entry's path as folder names below the target, or empty when the name
// is absolute or leaves the target.
QStringList safeSegments(QString name, bool &rejected)
{
    rejected = false;
    // Backslashes count as separators, so a name such as a\..\b is caught by the same checks as
    // a/../b.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name like C:x or c:/x is refused as rooted on a drive, even on a platform without drives.
    const bool driveLetter = name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || driveLetter || name.contains(QChar(0))) {
        rejected = true;
        return {};
    }
    QStringList segments;
    // Empty parts and . are dropped, so a/./b// yields a and b. Any .. rejects the whole name
    // instead of being resolved.
    for (const QString &segment : name.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (segment == QLatin1String("..")) {
            rejected = true;
            return {};
        }
        if (segment != QLatin1String("."))
            segments.append(segment);
    }
    return segments;
}

// Creates the folders one by one below the root, refusing to pass through
// anything that is not a real folder (a link could lead outside).
bool makeFolders(const fs::path &root, const QStringList &segments)
{
    fs::path current = root;
    for (const QString &segment : segments) {
        current /= QFile::encodeName(segment).toStdString();
        std::error_code error;
        // symlink_status does not follow links, so a link to a folder reports as a symlink and is
        // refused like a file.
        const fs::file_status status = fs::symlink_status(current, error);
        if (status.type() == fs::file_type::not_found) {
            // If no new folder is reported, or an error is, the entry stops here.
            if (!fs::create_directory(current, error) || error)
                return false;
        } else if (status.type() != fs::file_type::directory) {
            return false;
        }
    }
    return true;
}

// extract compares this by value to tell a stop apart from other failures, which only skip their
// entry.
const QString kStopped = QStringLiteral("stopped");

// Writes the current entry to the target through a temporary file beside
// it, never more bytes than the directory promised. A stop request drops
// the entry.
bool extractFile(
    unzFile archive, const fs::path &target, qint64 declaredSize, const StopToken &stop, QString &error)
{
    std::error_code fsError;
    const fs::file_status status = fs::symlink_status(target, fsError);
    // Checked before the entry is opened, so a file entry never takes the name of a folder that is
    // already there.
    if (status.type() == fs::file_type::directory) {
        error = QStringLiteral("an entry would replace a folder");
        return false;
    }

    if (unzOpenCurrentFile(archive) != UNZ_OK) {
        error = QStringLiteral("an entry cannot be opened");
        return false;
    }
    const QString targetName = QFile::decodeName(target.c_str());
    // A rename puts the entry in place, replacing the file or a link at the
    // target in one step; the link itself is never followed.
    AtomicFile file(targetName);
    bool ok = file.open();
    if (!ok)
        error = file.errorString();
    qint64 written = 0;
    // Reads go in 64 KiB chunks, and the stop token is checked before each one, so a long entry
    // gives up within one chunk.
    char buffer[64 * 1024];
    while (ok) {
        if (stop.stopRequested()) {
            ok = false;
            error = kStopped;
            break;
        }
        const int read = unzReadCurrentFile(archive, buffer, sizeof buffer);
        if (read < 0) {
            ok = false;
            error = QStringLiteral("an entry is damaged");
        } else if (read == 0) {
            break;
        } else if ((written += read) > declaredSize) {
            ok = false;
            error = QStringLiteral("an entry unpacks to more than its stated size");
        } else if (!file.write(buffer, read)) {
            ok = false;
            error = file.errorString();
        }
    }
    // Closing checks the CRC of what was read.
    if (unzCloseCurrentFile(archive) != UNZ_OK && ok) {
        ok = false;
        error = QStringLiteral("an entry fails its checksum");
    }
    if (!ok) {
        // The entry is dropped without taking its name at the target.
        file.cancel();
        return false;
    }
    if (!file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

// Checks the archive's directory against the limits before anything is
// written; each entry's stated size is noted for the extraction.
bool withinLimits(unzFile archive, const ZipArchive::Limits &limits, QString &error)
{
    unz_global_info64 global;
    if (unzGetGlobalInfo64(archive, &global) != UNZ_OK) {
        error = QStringLiteral("the archive's directory is damaged");
        return false;
    }
    // The end record's count is tested first as a quick refusal; the walk below then counts the
    // entries itself.
    if (qint64(global.number_entry) > limits.maxEntries) {
        error = QStringLiteral("more than %1 entries").arg(limits.maxEntries);
        return false;
    }
    qint64 total = 0;
    qint64 entries = 0;
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        // The count in the directory's end record may lie.
        if (++entries > limits.maxEntries) {
            error = QStringLiteral("more than %1 entries").arg(limits.maxEntries);
            return false;
        }
        unz_file_info64 info;
        if (unzGetCurrentFileInfo64(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) {
            error = QStringLiteral("the archive's directory is damaged");
            return false;
        }
        // Both sizes are clamped to INT64_MAX / 2, and total is at most maxTotalBytes before each
        // addition, so the sum cannot overflow.
        const qint64 unpacked = qint64(std::min<ZPOS64_T>(info.uncompressed_size, ZPOS64_T(INT64_MAX / 2)));
        const qint64 packed = qint64(std::min<ZPOS64_T>(info.compressed_size, ZPOS64_T(INT64_MAX / 2)));
        total += unpacked;
        if (total > limits.maxTotalBytes) {
            error = QStringLiteral("unpacks to more than %1 bytes").arg(limits.maxTotalBytes);
            return false;
        }
        // With the default limit of 200, an entry of 1048576 bytes unpacked from 4096 packed gives
        // 256 and is refused. A 60 KiB entry is at or below the 64 KiB floor and is never tested.
        // A packed size of 0 counts as 1.
        if (unpacked > ZipArchive::kRatioFloorBytes
            && unpacked / std::max<qint64>(packed, 1) > limits.maxRatio) {
            error = QStringLiteral("an entry is packed more than %1 to 1").arg(limits.maxRatio);
            return false;
        }
        status = unzGoToNextFile(archive);
    }
    if (status != UNZ_END_OF_LIST_OF_FILE) {
        error = QStringLiteral("the archive's directory is damaged");
        return false;
    }
    return true;
}

} // namespace

ZipArchive::Limits ZipArchive::Limits::fromSettings()
{
    const AppConfig &config = AppConfig::shared();
    Limits limits;
    // Megabytes become bytes: the default 512 gives 536870912. Negative sizes and counts clamp to
    // 0, which refuses every nonempty archive; the ratio is at least 1.
    limits.maxTotalBytes = qint64(std::max(0, config.intValue(kMaxUnpackedMegabytes))) * 1024 * 1024;
    limits.maxEntries = std::max(0, config.intValue(kMaxEntries));
    limits.maxRatio = std::max(1, config.intValue(kMaxRatio));
    return limits;
}

bool ZipArchive::extract(const QString &zipPath, const QString &folder)
{
    return extract(zipPath, folder, Limits::fromSettings());
}

bool ZipArchive::extract(const QString &zipPath, const QString &folder, const Limits &limits, QString *error)
{
    QString reason;
    // The lambda lets each early return set only reason; error is then filled in one place below.
    const bool ok = [&] {
        if (zipPath.isEmpty() || folder.isEmpty()) {
            reason = QStringLiteral("no archive or no folder");
            return false;
        }
        ArchiveReader reader(zipPath);
        unzFile archive = reader.handle();
        if (!archive) {
            reason = QStringLiteral("not a zip archive");
            return false;
        }
        // Runs before the folder is made, so a refused archive creates no folder.
        if (!withinLimits(archive, limits, reason))
            return false;
        if (!QDir().mkpath(folder)) {
            reason = QStringLiteral("the folder cannot be made");
            return false;
        }
        // The canonical path resolves links in the folder's own path once; makeFolders then
        // refuses links only below this root.
        const fs::path root = toPath(QFileInfo(folder).canonicalFilePath());

        // The task's token: the app quitting stops an unpack as it stops a
        // download, instead of holding the quit until the last entry.
        const StopToken stop = Executor::currentStop();
        bool allExtracted = true;
        // withinLimits left the archive at its last entry, so the walk starts again from the
        // first.
        int status = unzGoToFirstFile(archive);
        while (status == UNZ_OK) {
            if (stop.stopRequested()) {
                reason = kStopped;
                return false;
            }
            Entry entry;
            bool rejected = false;
            QStringList segments;
            // An entry that is a link, or whose info cannot be read, is rejected without its name
            // being looked at.
            if (!readEntryInfo(archive, entry) || isLink(entry)) {
                rejected = true;
            } else {
                segments = safeSegments(entry.name, rejected);
            }
            if (rejected) {
                allExtracted = false;
                reason = QStringLiteral("an entry is a link or leaves the folder");
            } else if (!segments.isEmpty()) {
                const bool isFolder
                    = entry.name.endsWith(QLatin1Char('/')) || entry.name.endsWith(QLatin1Char('\\'));
                if (isFolder) {
                    if (!makeFolders(root, segments)) {
                        allExtracted = false;
                        reason = QStringLiteral("a folder cannot be made");
                    }
                } else {
                    // The last segment is the file and the rest are its folders, which are created
                    // first and also checked for links.
                    const QString fileName = segments.takeLast();
                    fs::path target = root;
                    for (const QString &segment : segments)
                        target /= QFile::encodeName(segment).toStdString();
                    target /= QFile::encodeName(fileName).toStdString();
                    if (!makeFolders(root, segments)) {
                        allExtracted = false;
                        reason = QStringLiteral("a folder cannot be made");
                    } else if (!extractFile(archive, target, entry.size, stop, reason)) {
                        // A stop ends the whole extract at once; any other failure keeps its
                        // reason and the walk goes on to the next entry.
                        if (reason == kStopped)
                            return false;
                        allExtracted = false;
                    }
                }
            }
            status = unzGoToNextFile(archive);
        }
        if (status != UNZ_END_OF_LIST_OF_FILE) {
            reason = QStringLiteral("the archive's directory is damaged");
            return false;
        }
        // True only if no entry was rejected or failed; a failed entry makes this false even
        // though the other entries were still extracted.
        return allExtracted;
    }();
    if (error)
        *error = ok ? QString() : reason;
    return ok;
}
