/*
 * Reads the configured address, trimmed; when it is empty, uses the localised fallback text
 * instead, otherwise fills in the current language.
 */
#include "PageAddress.h"

#include "Localization.h"

QUrl PageAddress::resolve(const ConfigKey &setting, const QString &fallbackTextKey)
{
    QString address = AppConfig::shared().value(setting).trimmed();
    if (address.isEmpty())
        return QUrl(Localization::text(fallbackTextKey));
    address.replace(QStringLiteral("{language}"), Localization::shared().language());
    return QUrl(address);
}
