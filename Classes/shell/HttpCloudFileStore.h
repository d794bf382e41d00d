#pragma once

#include "CloudFileStore.h"

// The cloud file store over HTTP, under a base address:
//   GET <base>meta/<path>  -> {"name": ..., "size": <bytes>, "updated": "<ISO 8601 UTC>"}
//   GET <base>url/<path>   -> {"downloadUrl": "<address of the bytes>"}
// and the download address answers the bytes. Blocking; worker threads
// only; any number of threads at once.
class HttpCloudFileStore : public CloudFileStore
{
public:
    explicit HttpCloudFileStore(const QUrl &baseUrl, int timeoutSeconds = 30);

    std::optional<Metadata> metadata(const QString &path, QString *error) override;
    QUrl downloadUrl(const QString &path, QString *error) override;
    int download(const QUrl &url, const QString &targetPath, QString *error) override;

    // The readers of the two JSON replies; nothing for anything malformed.
    static std::optional<Metadata> parseMetadata(const QByteArray &body);
    // Only an http or https address is taken.
    static QUrl parseDownloadUrl(const QByteArray &body);

private:
    QUrl address(const QString &kind, const QString &path) const;

    const QUrl m_baseUrl;
    const int m_timeout;
};
