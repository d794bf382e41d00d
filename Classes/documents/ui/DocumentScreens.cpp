/*
 * Registers two screen factories by name with ModuleScreens; each factory builds a new screen.
 */
#include "DocumentScreens.h"

#include "DocumentViewer.h"
#include "ModuleScreens.h"
#include "SCScorecardVC.h"

namespace DocumentScreens {

void registerModuleScreens()
{
    ModuleScreens::registerScreen(
        QStringLiteral("SCScorecard"), [](const QVariantMap &) { return new SCScorecardVC; });
    ModuleScreens::registerScreen(QStringLiteral("DocumentView"), [](const QVariantMap &options) {
        auto *viewer = new DocumentViewer;
        viewer->setIsFromArchive(options.value(QStringLiteral("isFromArchive")).toBool());
        viewer->setScorecardObjectId(options.value(QStringLiteral("scorecardObjectId")).toString());
        // A missing index becomes -1, a missing archive flag false, and a missing object id an
        // empty string.
        viewer->setIndexOfDataItem(options.value(QStringLiteral("indexOfDataItem"), -1).toInt());
        return viewer;
    });
}

} // namespace DocumentScreens
