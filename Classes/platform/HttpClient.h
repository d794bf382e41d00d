#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "StopToken.h"

#include <functional>

// One HTTP(S) exchange as the app's services need it: a plain synchronous
// call for worker threads, over libcurl. TLS is always verified; a test
// certificate is trusted by naming its CA file (setting "http/ca_file"),
// never by turning verification off. Redirects are not followed.
//
// Threads: any thread but the main thread may call request() and download();
// each call uses its own connection state. The main thread must never block
// on the network.
struct HttpRequest
{
    QString method = QStringLiteral("GET");
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Whole-exchange time-out; 0 means the default of 60 s.
    int timeoutSeconds = 0;
    // Time allowed to connect; 0 means the whole time-out.
    int connectTimeoutSeconds = 0;
    // Read while the transfer runs; once it turns true the transfer ends
    // within a fraction of a second with an error.
    StopToken stop;
    // Largest body accepted, counted as it arrives (after decompression);
    // 0 means the client's default. A larger body ends the transfer.
    qint64 maxBodyBytes = 0;
};

struct HttpResponse
{
    // 0 when no HTTP answer arrived (see error).
    long status = 0;
    QByteArray body;
    // Header names are lower case.
    QList<QPair<QByteArray, QByteArray>> headers;
    // Empty when an HTTP answer arrived; else what went wrong (no secrets).
    QString error;
    bool timedOut = false;

    bool isSuccess() const { return error.isEmpty() && status >= 200 && status < 300; }
    QByteArray header(const QByteArray &name) const;
};

class HttpClient
{
public:
    static constexpr int kDefaultTimeoutSeconds = 60;

    // The CA file trusted in addition to the system's (empty: the system's only).
    static QString caFile();

    static HttpResponse request(const HttpRequest &request);
    static HttpResponse get(const QUrl &url, int timeoutSeconds = 0);

    // Streams the body into a temporary file beside `destination` and
    // renames it over `destination` only after status 200 and a complete
    // write, so a failed or partial download never replaces a good file.
    // `progress` (may be empty) gets bytes received and expected (0 when
    // unknown). The returned response's body is empty.
    static HttpResponse download(const HttpRequest &request, const QString &destination,
                                 const std::function<void(qint64, qint64)> &progress = {});

    // Percent-encodes one query value on its own, so that a value can never
    // add or override parameters.
    static QString encodeQueryValue(const QString &value);
};
