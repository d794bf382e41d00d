#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "StopToken.h"

#include <functional>

class NetworkBackend;

// One HTTP(S) exchange as the app's services need it: a plain synchronous
// call for worker threads, over libcurl (in a plugin loaded on the first
// request, so that start-up maps no network stack). TLS is always verified; a test
// certificate is trusted by naming its CA file (setting "http/ca_file"),
// never by turning verification off. Redirects are not followed.
//
// Every address is https, or plain http to this machine only (localhost,
// 127.0.0.0/8, ::1); anything else is refused before a connection is made.
// Every body is capped as it arrives (after decompression), and a header
// value holding a line break ends the exchange with an error.
//
// Threads: any thread but the main thread may call request() and download().
// Connections to one origin are kept for the next call (one call uses a
// kept connection at a time). The main thread must never block on the
// network.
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
    // 0 means the client's default (setting "http/max_body_bytes"). A larger
    // body ends the transfer with an error.
    qint64 maxBodyBytes = 0;
    // The body's length when known beforehand (a file's metadata says it);
    // -1 when not. A body of another length is a failure.
    qint64 expectedBodyBytes = -1;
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
    // No connection could be made (refused, or no route): nothing was sent.
    bool notConnected = false;
    // The transfer ended because its stop token (or the task's) was set.
    bool stopped = false;
    // The body passed the request's maximum size.
    bool tooLarge = false;

    bool isSuccess() const { return error.isEmpty() && status >= 200 && status < 300; }
    QByteArray header(const QByteArray &name) const;
};

class HttpClient
{
public:
    static constexpr int kDefaultTimeoutSeconds = 60;
    // The body limit of a request that sets none.
    static qint64 defaultMaxBodyBytes();

    // https anywhere, http only to this machine.
    static bool isAllowedAddress(const QUrl &url);
    static bool isLoopbackHost(const QString &host);

    // The CA file trusted in addition to the system's (empty: the system's only).
    static QString caFile();

    static HttpResponse request(const HttpRequest &request);
    static HttpResponse get(const QUrl &url, int timeoutSeconds = 0, qint64 maxBodyBytes = 0);

    // Streams the body into a temporary file beside `destination` and
    // renames it over `destination` only after status 200 and a complete
    // write, so a failed or partial download never replaces a good file.
    // A body shorter than its Content-Length is a failure.
    // `progress` (may be empty) gets bytes received and expected (0 when
    // unknown). The returned response's body is empty.
    static HttpResponse download(const HttpRequest &request, const QString &destination,
                                 const std::function<void(qint64, qint64)> &progress = {});

    // Closes the connections kept for later requests, so that a server on
    // this machine can stop without waiting for them (tests).
    static void closeIdleConnections();

    // The transfers' plugin, loaded on first use; nullptr (with the reason)
    // when it can't be. For the app's other clients of libcurl.
    static NetworkBackend *backend(QString *error = nullptr);

    // Start-up: a request made between hold and release waits (at most
    // kLongestHoldMs, or until its task stops) before the plugin loads, so
    // that the first window paints without the network stack mapped.
    static constexpr int kLongestHoldMs = 3000;
    static void holdLoading();
    static void releaseLoading();

    // Percent-encodes one query value on its own, so that a value can never
    // add or override parameters.
    static QString encodeQueryValue(const QString &value);
};
