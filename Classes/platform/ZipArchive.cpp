#include "ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>

#include <unzip.h>

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

fs::path toPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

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
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool driveLetter = name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter();
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || driveLetter || name.contains(QChar(0))) {
        rejected = true;
        return {};
    }
    QStringList segments;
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
        const fs::file_status status = fs::symlink_status(current, error);
        if (status.type() == fs::file_type::not_found) {
            if (!fs::create_directory(current, error) || error)
                return false;
        } else if (status.type() != fs::file_type::directory) {
            return false;
        }
    }
    return true;
}

bool extractFile(unzFile archive, const fs::path &target)
{
    std::error_code error;
    const fs::file_status status = fs::symlink_status(target, error);
    if (status.type() == fs::file_type::directory)
        return false;
    // A link at the target would be followed by the writer; replace the link itself.
    if (status.type() == fs::file_type::symlink && !fs::remove(target, error))
        return false;

    if (unzOpenCurrentFile(archive) != UNZ_OK)
        return false;
    QSaveFile file(QFile::decodeName(target.c_str()));
    bool ok = file.open(QIODevice::WriteOnly);
    char buffer[64 * 1024];
    while (ok) {
        const int read = unzReadCurrentFile(archive, buffer, sizeof buffer);
        if (read < 0)
            ok = false;
        else if (read == 0)
            break;
        else if (file.write(buffer, read) != read)
            ok = false;
    }
    // Closing checks the CRC of what was read.
    if (unzCloseCurrentFile(archive) != UNZ_OK)
        ok = false;
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

bool ZipArchive::extract(const QString &zipPath, const QString &folder)
{
    if (zipPath.isEmpty() || folder.isEmpty())
        return false;
    ArchiveReader reader(zipPath);
    unzFile archive = reader.handle();
    if (!archive)
        return false;
    if (!QDir().mkpath(folder))
        return false;
    const fs::path root = toPath(QFileInfo(folder).canonicalFilePath());

    bool allExtracted = true;
    int status = unzGoToFirstFile(archive);
    while (status == UNZ_OK) {
        Entry entry;
        bool rejected = false;
        QStringList segments;
        if (!readEntryInfo(archive, entry) || isLink(entry)) {
            rejected = true;
        } else {
            segments = safeSegments(entry.name, rejected);
        }
        if (rejected) {
            allExtracted = false;
        } else if (!segments.isEmpty()) {
            const bool isFolder
                = entry.name.endsWith(QLatin1Char('/')) || entry.name.endsWith(QLatin1Char('\\'));
            if (isFolder) {
                allExtracted = makeFolders(root, segments) && allExtracted;
            } else {
                const QString fileName = segments.takeLast();
                fs::path target = root;
                for (const QString &segment : segments)
                    target /= QFile::encodeName(segment).toStdString();
                target /= QFile::encodeName(fileName).toStdString();
                allExtracted = makeFolders(root, segments) && extractFile(archive, target) && allExtracted;
            }
        }
        status = unzGoToNextFile(archive);
    }
    return status == UNZ_END_OF_LIST_OF_FILE && allExtracted;
}
