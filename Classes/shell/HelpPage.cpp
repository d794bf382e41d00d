#include "HelpPage.h"

#include "AppConfig.h"
#include "Localization.h"
#include "ShellConfig.h"

QUrl HelpPage::address()
{
    QString address = AppConfig::shared().value(ShellConfig::kHelpUrl).trimmed();
    if (address.isEmpty())
        return QUrl(Localization::text(QStringLiteral("3985-HelpWebScreenUrl")));
    address.replace(QStringLiteral("{language}"), Localization::shared().language());
    return QUrl(address);
}
