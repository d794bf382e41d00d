#pragma once

#include "WebEngineBackend.h"

#include <QObject>

// The web engine behind the app's web views: QWebEngineView on one
// off-the-record profile with the generated-page scheme handler.
class WebEnginePlugin : public QObject, public WebEngineFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinloreWebEngineFactory_iid)
    Q_INTERFACES(WebEngineFactory)

public:
    void setPageOrigin(const QByteArray &scheme, const QString &host) override;
    void trustLoopbackAuthorities(const QByteArray &pem) override;
    bool canStart(QString *reason) override;
    WebEngineBackend *createView(WebEngineHost *host, QWidget *parent) override;
    void startEngine(std::function<void()> started) override;
};
