#pragma once

#include "AppViewController.h"

#include <QPointer>

class ImageView;
class Label;
class RowButton;
class Button;

// The first screen of the course choice, opened by the scorecard (module 1)
// and the GPS module (2): the personal list of downloaded clubs (shown once
// there is one), the keyword search and the clubs nearby, the update of the
// personal list and, for the scorecard, the archive of rounds. The module
// number is handed on to the screens it opens. When its view loads and no
// distance unit is set yet, it takes the unit of the device's country and
// tells the user, with a way to change it. Main thread only.
class SCPlaceVC : public AppViewController
{
    Q_OBJECT

public:
    explicit SCPlaceVC(QObject *parent = nullptr);
    ~SCPlaceVC() override;

    // Registers the screen "SCPlace" (option "callingModule": 1 or 2) that
    // the modules open; call once before the launch.
    static void registerModuleScreen();
    // A new hub for the module.
    static SCPlaceVC *create(int callingModule);

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    Label *lblTitle();
    RowButton *favoritesButton();
    RowButton *dbButton();
    RowButton *searchLocallyButton();
    RowButton *showMapButton();
    RowButton *countryRegionButton();
    RowButton *favouriteCoursesButton();
    Button *syncButton();
    bool isSyncing() const { return m_syncing; }

    // The actions.
    void chooseFromDatabase();
    void chooseFromFavorites();
    void chooseFromNearestClubs();
    // The clubs of a country and region, and the downloaded courses.
    void chooseFromCountryRegion();
    void chooseFromFavouriteCourses();
    // The clubs near the device on the map (its button is never shown).
    void showOnMap();
    void syncFavorites();
    void syncFinished();
    void showArchive();
    // The first-use unit check; true when it told the user.
    bool setUnitSetting();
    // Lays the buttons out for the current number of favourite clubs.
    void setupiOS7();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

private:
    RowButton *mainButton(const QString &name, const QString &icon, const QString &titleKey);
    void loadSCMethod();
    void showUnitAlert();

    int m_callingModule = 1;
    bool m_syncing = false;
    QPointer<Label> m_title;
    QPointer<RowButton> m_favorites;
    QPointer<RowButton> m_keyword;
    QPointer<RowButton> m_nearby;
    QPointer<RowButton> m_map;
    QPointer<RowButton> m_countryRegion;
    QPointer<RowButton> m_favouriteCourses;
    QPointer<Button> m_sync;
};
