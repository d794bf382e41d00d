/*
 * Builds the app's store page address from the store-address setting and an id, and makes the
 * share text that carries it. appId() prefers the setting over the package value. Every open goes
 * through the file-local open(), which uses the test opener when one is set and the desktop
 * handler otherwise.
 */
#include "StoreLinks.h"

#include "AppConfig.h"
#include "Bundle.h"
#include "Localization.h"
#include "ShellConfig.h"

#include <QDesktopServices>

#include <mutex>

namespace {

std::mutex s_mutex;
StoreLinks::Opener s_opener;

bool open(const QUrl &url)
{
    // The opener is copied under the lock and called after the lock is released, so an opener that
    // itself calls setOpener cannot deadlock on the non-recursive mutex.
    StoreLinks::Opener opener;
    {
        std::lock_guard lock(s_mutex);
        opener = s_opener;
    }
    return opener ? opener(url) : QDesktopServices::openUrl(url);
}

} // namespace

QUrl StoreLinks::productPage(const QString &appId)
{
    QString address = AppConfig::shared().value(ShellConfig::kStoreAddress);
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    // The id is percent-encoded, so an id holding "/" or "?" stays inside the path and cannot
    // change the query.
    QUrl url(address + QStringLiteral("/app/id") + QString::fromLatin1(QUrl::toPercentEncoding(appId)));
    url.setQuery(QStringLiteral("mt=8"));
    return url;
}

QString StoreLinks::appId()
{
    const QString configured = AppConfig::shared().value(ShellConfig::kStoreAppId).trimmed();
    return configured.isEmpty() ? Bundle::appstoreApplicationID().trimmed() : configured;
}

QString StoreLinks::recommendationText()
{
    const QString names = QStringLiteral("%1-%2").arg(
        Localization::text(QStringLiteral("57-AppName")), Localization::text(QStringLiteral("62-RulesModule")));
    // No store page is better than a link to a page that does not exist.
    const QString id = appId();
    return id.isEmpty() ? names : names + QLatin1Char(' ') + productPage(id).toString();
}

bool StoreLinks::openAppstoreLinkWithAppId(const QString &appId)
{
    const QUrl page = productPage(appId);
    // Only a web page of the store: never another scheme from the setting.
    if (page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return false;
    return open(page);
}

bool StoreLinks::openAppstoreTarnwickLink()
{
    const QString id = appId();
    return !id.isEmpty() && openAppstoreLinkWithAppId(id);
}

bool StoreLinks::openCustomURLScheme(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.isLocalFile())
        return false;
    return open(url);
}

void StoreLinks::setOpener(Opener opener)
{
    std::lock_guard lock(s_mutex);
    s_opener = std::move(opener);
}
