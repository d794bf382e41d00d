/*
 * Sets Qt WebEngine's environment before it starts: it merges process-model flags into
 * QTWEBENGINE_CHROMIUM_FLAGS and, for a root process, turns the Chromium sandbox off unless the
 * environment already did; prepare returns true only when it did so itself.
 */
#include "WebEngineEnvironment.h"

#include "Console.h"

#include <QByteArrayList>
#include <QString>

#include <unistd.h>

namespace {

const QByteArray kDisableFeatures = QByteArrayLiteral("--disable-features=");

} // namespace

bool WebEngineEnvironment::prepare()
{
    return prepare(::geteuid() == 0);
}

QByteArray WebEngineEnvironment::withProcessModel(const QByteArray &flags)
{
    // Splitting on single spaces leaves empty pieces where spaces repeat, removed here; flags
    // already present are not added again.
    QByteArrayList list = flags.split(' ');
    list.removeAll(QByteArray());
    for (const char *flag : { "--process-per-site", "--site-per-process" }) {
        if (!list.contains(flag))
            list.append(flag);
    }
    // Chromium reads one --disable-features: the app's feature joins the
    // list given from outside.
    const QByteArray spare = QByteArrayLiteral("SpareRendererForSitePerProcess");
    bool joined = false;
    for (QByteArray &flag : list) {
        if (!flag.startsWith(kDisableFeatures))
            continue;
        // "--disable-features=Foo" becomes
        // "--disable-features=Foo,SpareRendererForSitePerProcess", a bare "--disable-features="
        // gets no comma, and without such a flag one is appended.
        joined = true;
        if (!flag.mid(kDisableFeatures.size()).split(',').contains(spare))
            flag += (flag.size() > kDisableFeatures.size() ? QByteArrayLiteral(",") : QByteArray()) + spare;
    }
    if (!joined)
        list.append(kDisableFeatures + spare);
    return list.join(' ');
}

bool WebEngineEnvironment::prepare(bool runsAsRoot)
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", withProcessModel(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
    if (!runsAsRoot || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")
        || qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox"))
        return false;
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    Console::log(QStringLiteral(
        "Running as root: the web engine's sandbox is off (Chromium does not run it for root)"));
    return true;
}
