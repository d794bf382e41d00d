/*
 * Gives Help's address: the configured help URL, else the localised key.
 */
#include "HelpPage.h"

#include "PageAddress.h"
#include "ShellConfig.h"

QUrl HelpPage::address()
{
    return PageAddress::resolve(ShellConfig::kHelpUrl, QStringLiteral("3985-HelpWebScreenUrl"));
}
