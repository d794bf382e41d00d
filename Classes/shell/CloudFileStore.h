#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

// The cloud file store, by path ("images/icon_001.png"). Calls block and
// belong on worker threads; each ends within the client's time-outs.
class CloudFileStore
{
public:
    struct Metadata
    {
        QString name;
        qint64 size = 0;
        QDateTime updated;
    };

    virtual ~CloudFileStore() = default;

    // Nothing on error, with the reason in error.
    virtual std::optional<Metadata> metadata(const QString &path, QString *error) = 0;
    virtual QUrl downloadUrl(const QString &path, QString *error) = 0;
    // Fetches the address into the target file through a temporary file:
    // the target is replaced only after status 200 and a complete write of
    // `expectedBytes` (the metadata's size; -1 when unknown). Returns the
    // HTTP status (0 when no answer came or the file was refused).
    virtual int download(
        const QUrl &url, const QString &targetPath, QString *error, qint64 expectedBytes = -1)
        = 0;
};
