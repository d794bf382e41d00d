/*
 * Runs the tips tab's category list on top of LocationViewController, always bound to the tips
 * module. Each appearance reopens the tips store before the locations are read. Choosing a
 * category presents a DetailViewController for that category's tips.
 */
#include "CategoriesViewController.h"

#include "DatabaseFactory.h"
#include "DetailViewController.h"
#include "Image.h"
#include "Localization.h"
#include "NavigationController.h"
#include "TabBarItem.h"

CategoriesViewController::CategoriesViewController(QObject *parent)
    : LocationViewController(parent)
{
    setModule(DatabaseFactory::kTipsModule);
}

void CategoriesViewController::setResources(const QString &key)
{
    setTitle(Localization::text(key));
    m_tabPicture = QStringLiteral("%1Icon.png").arg(key);
    tabBarItem()->setImage(Image::named(m_tabPicture));
}

void CategoriesViewController::viewWillAppear(bool animated)
{
    LocationViewController::viewWillAppear(animated);
    DatabaseFactory &factory = DatabaseFactory::sharedInstance();
    // The store is cleared and reopened before initLocations, so the categories are read from the
    // store that was just opened.
    factory.clearDatabaseData();
    factory.changeDBForModule(DatabaseFactory::kTipsModule, this);
    initLocations();
}

void CategoriesViewController::didSelectLocation(const rules::Location &location)
{
    auto *list = new DetailViewController;
    list->setLocationName(location.name);
    list->setLocationText(location.label);
    list->setModule(DatabaseFactory::kTipsModule);
    list->setIsFromTips(true);
    presentViewController(new NavigationController(list), true);
}
