#include "GpsScreens.h"

#include "GPSDistanceViewController.h"
#include "GPSViewController.h"
#include "GpsLocationSource.h"
#include "ModuleScreens.h"

void GpsScreens::registerModuleScreens()
{
    ModuleScreens::registerScreen(QStringLiteral("GPSView"), [](const QVariantMap &) {
        auto *screen = new GPSViewController;
        screen->setResources(QStringLiteral("60-GPSModule"));
        return screen;
    });
    // Lives for the run; the round screen reaches it through SCLocationSource.
    static GpsLocationSource source;
    SCLocationSource::install(&source);
}
