#include "FAQViewController.h"

#include "ModuleScreens.h"

void FAQViewController::registerModuleScreen()
{
    // Made plainly: no options, so it keeps the settings screen's defaults.
    ModuleScreens::registerScreen(
        QStringLiteral("FAQViewController"), [](const QVariantMap &) { return new FAQViewController; });
}
