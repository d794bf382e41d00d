/*
 * Sets a screen's own title, its navigation title and its tab picture from resource keys; the
 * tab-title key, not resourceKey, names the screen itself.
 */
#include "ZRScreenResource.h"

#include "Image.h"
#include "Localization.h"
#include "NavigationItem.h"
#include "TabBarItem.h"
#include "ViewController.h"

#include <QWidget>

void ZRScreenResource::apply(
    ViewController *screen, const QString &resourceKey, const QString &tabTitleKey, const QString &tabIcon)
{
    screen->setTitle(Localization::text(tabTitleKey));
    screen->navigationItem()->setTitle(Localization::text(resourceKey));
    screen->tabBarItem()->setImage(Image::named(tabIcon));
}
