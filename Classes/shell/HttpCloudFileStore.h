#pragma once

#include "CloudFileStore.h"

// The cloud file store over HTTP, under a base address:
//   GET <base>meta/<path>  -> {"name": ..., "size": <bytes>, "updated": "<ISO 8601 UTC>"}
//   GET <base>url/<path>   -> {"downloadUrl": "<address of the bytes>"}
// and the download address answers the bytes. A download address must lie
// on the store's own origin (scheme, host and port), so a reply can't send
// the app elsewhere. Replies and files are capped in size (settings
// "file_store/max_body_bytes" and "file_store/max_download_bytes").
// Blocking; worker threads only; any number of threads at once.
class HttpCloudFileStore : public CloudFileStore
{
public:
    explicit HttpCloudFileStore(const QUrl &baseUrl, int timeoutSeconds = 30);

    std::optional<Metadata> metadata(const QString &path, QString *error) override;
    QUrl downloadUrl(const QString &path, QString *error) override;
    int download(
        const QUrl &url, const QString &targetPath, QString *error, qint64 expectedBytes = -1) override;

    // The readers of the two JSON replies; nothing for anything malformed.
    static std::optional<Metadata> parseMetadata(const QByteArray &body);
    // Only an http or https address is taken.
    static QUrl parseDownloadUrl(const QByteArray &body);

    // The address is on the base address's origin.
    static bool isSameOrigin(const QUrl &url, const QUrl &base);

private:
    QUrl address(const QString &kind, const QString &path) const;

    const QUrl m_baseUrl;
    const int m_timeout;
};
