#pragma once

#include "NetworkBackend.h"

#include <QObject>

// HTTP(S), SMTP and event streams through libcurl.
// Threads: any thread; each call is one transfer on the calling thread.
class NetworkPlugin : public QObject, public NetworkBackend
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinloreNetworkBackend_iid)
    Q_INTERFACES(NetworkBackend)

public:
    HttpExchangeEnd exchange(const HttpExchange &exchange, HttpResponse &response) override;
    void closeIdleConnections() override;
    SmtpOutcome sendMail(const SmtpMail &mail) override;
    void stream(const QByteArray &url, const QByteArray &caFile, int timeoutSeconds, const StopToken &stop,
        const std::function<bool(const QString &host)> &isLoopbackHost,
        const std::function<bool(const char *data, qint64 size)> &onBytes) override;
};
