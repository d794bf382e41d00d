#include "WebEngineEnvironment.h"

#include "Console.h"

#include <QByteArray>
#include <QString>

#include <unistd.h>

bool WebEngineEnvironment::prepare()
{
    return prepare(::geteuid() == 0);
}

void WebEngineEnvironment::shareProcessesPerSite()
{
    const QByteArray flag = QByteArrayLiteral("--process-per-site");
    const QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains(flag))
        return;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.isEmpty() ? flag : flags + ' ' + flag);
}

bool WebEngineEnvironment::prepare(bool runsAsRoot)
{
    shareProcessesPerSite();
    if (!runsAsRoot || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Console::log(QStringLiteral(
        "Running as root: the web engine's sandbox is off (Chromium does not run it for root)"));
    return true;
}
