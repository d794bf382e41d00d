/*
 * Holds steps the directory's screens share; the ones that take a screen do nothing when it, its
 * navigation or the club is missing.
 */
#include "DirectoryScreens.h"

#include "ClubVC.h"
#include "Localization.h"
#include "ModuleScreens.h"
#include "NavigationBar.h"
#include "NavigationController.h"

QString DirectoryScreens::moduleAction(int module)
{
    if (module == 2)
        return QStringLiteral("GPS Module");
    if (module == 1)
        return QStringLiteral("Scorecard Module");
    return QString();
}

QColor DirectoryScreens::modalBarTint()
{
    return QColor(30, 54, 81);
}

void DirectoryScreens::presentMissingReport(ViewController *from)
{
    if (!from)
        return;
    // The support form is made by name through ModuleScreens, with isFromMissingReports set to
    // true, and given the localized support title.
    ViewController *form = ModuleScreens::create(
        QStringLiteral("SupportRequestsView"), { { QStringLiteral("isFromMissingReports"), true } });
    form->setTitle(Localization::text(QStringLiteral("3497-SupportModule")));
    auto *navigation = new NavigationController(form);
    navigation->navigationBar()->setBarTintColor(modalBarTint());
    navigation->navigationBar()->setTitleColor(Qt::white);
    // If presenting fails, the new navigation is deleted here rather than left behind.
    if (!from->presentViewController(navigation, true))
        delete navigation;
}

void DirectoryScreens::openClub(
    ViewController *from, const ZRDataItem::Ptr &club, int callingModule, bool isFavorites)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation || !club)
        return;
    // Every flag and the club's record are set on the screen before the push, including
    // isFromGolfGuide set explicitly to false.
    ClubVC *screen = ClubVC::viewController();
    screen->setIsFromGolfGuide(false);
    screen->setCallingModule(callingModule);
    screen->setData(club);
    screen->setIsFavorites(isFavorites);
    navigation->pushViewController(screen, true);
}
