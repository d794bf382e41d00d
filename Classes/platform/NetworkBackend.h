#pragma once

#include "HttpClient.h"
#include "StopToken.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

// The seam between the app's network clients (HttpClient, MailComposer, the
// realtime database's stream) and libcurl with its TLS stack, which live in
// the "pinlore_network" plugin, loaded on the first request: start-up maps
// none of them. The app decides the policy (limits, the CA file, which
// hosts are this machine) and hands it over; the plugin only transfers.
// Threads: any thread; each call is one transfer on the calling thread.

// One HTTP exchange as HttpClient has prepared it.
struct HttpExchange
{
    HttpRequest request;
    QByteArray caFile;
    // The largest body accepted (the request's, or the client's default).
    qint64 limit = 0;
    // The request's own token joined with the task's.
    StopToken stop;
    // Whether plain http may go to this host; asked with the host as the
    // transfer will connect to it.
    std::function<bool(const QString &host)> isLoopbackHost;
    // Downloads: takes each piece of a 200 body; false when it could not be
    // kept (the transfer then ends). Empty: the body goes into the response.
    std::function<bool(const char *data, qint64 size)> toFile;
    // Bytes received and expected (0 when unknown); may be empty.
    std::function<void(qint64, qint64)> progress;
};

// What an exchange left besides its response.
struct HttpExchangeEnd
{
    qint64 received = 0;
    bool writeFailed = false;
};

// One mail sent over SMTP, every text already encoded.
struct SmtpMail
{
    QByteArray serverUrl;
    // A server elsewhere must speak TLS; only one on this machine may skip it.
    bool requireTls = true;
    QByteArray caFile;
    QByteArray username;
    QByteArray password;
    QByteArray from;
    QList<QByteArray> recipients;
    QList<QByteArray> headerLines;
    struct Part
    {
        QByteArray data;
        QByteArray type; // the Content-Type value, parameters included
        QList<QByteArray> headerLines; // more, such as Content-Disposition
    };
    QList<Part> parts;
    // How long the server may stay silent at any step (the connection, TLS,
    // an answer, taking the data) before the send gives up.
    int timeoutSeconds = 15;
    // Ends the send within a fraction of a second at any step.
    StopToken stop;
};

// How a send ended: sent when the error is empty.
struct SmtpOutcome
{
    QString error;
    bool timedOut = false; // the server stayed silent too long
    bool stopped = false; // the token stopped it
};

class NetworkBackend
{
public:
    virtual ~NetworkBackend() = default;
    virtual HttpExchangeEnd exchange(const HttpExchange &exchange, HttpResponse &response) = 0;
    virtual void closeIdleConnections() = 0;
    virtual SmtpOutcome sendMail(const SmtpMail &mail) = 0;
    // Reads an event stream until it drops, the stop token stops it, or
    // onBytes answers false; silent for timeoutSeconds means dropped.
    // Plain http only where isLoopbackHost allows it.
    virtual void stream(const QByteArray &url, const QByteArray &caFile, int timeoutSeconds,
        const StopToken &stop, const std::function<bool(const QString &host)> &isLoopbackHost,
        const std::function<bool(const char *data, qint64 size)> &onBytes)
        = 0;
};

#define PinloreNetworkBackend_iid "org.pinlore.NetworkBackend/2"
Q_DECLARE_INTERFACE(NetworkBackend, PinloreNetworkBackend_iid)
