#pragma once

#include "DirectoryListVC.h"
#include "ZRDataItem.h"

class BarButtonItem;
class RowButton;

// A list of golf clubs in two modes: 1 asks the directory service for the
// clubs of a country and, when given, a region (on the application's
// executor); 2 lists the clubs the club map hands over. A row opens the
// club screen; the button below reports a missing club; the map button
// shows the list on the club map (mode 1) or goes back to it (mode 2). A
// row's context menu opens the club's preview before download. Main thread
// only.
class ClubListViewController : public DirectoryListVC
{
    Q_OBJECT

public:
    static constexpr int kRowHeight = 88;

    explicit ClubListViewController(QObject *parent = nullptr);
    ~ClubListViewController() override;

    // Registers the screen "ClubListView" that the club map opens, with the
    // options "displayAnnotation", "clubItems" (a ZRDataItem::Ptr),
    // "countryName", "regionName" and "callingModule".
    static void registerModuleScreen();

    ZRDataItem::Ptr clubItems() const { return m_clubItems; }
    void setClubItems(const ZRDataItem::Ptr &clubs) { m_clubItems = clubs; }
    QString countryName() const { return m_countryName; }
    void setCountryName(const QString &country) { m_countryName = country; }
    QString regionName() const { return m_regionName; }
    void setRegionName(const QString &region) { m_regionName = region; }
    int displayAnnotation() const { return m_displayAnnotation; }
    void setDisplayAnnotation(int mode) { m_displayAnnotation = mode; }
    // The module the preview's download is for.
    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    RowButton *reportButton();
    BarButtonItem *mapButton();
    bool isLoading() const { return m_loading; }

    void loadClubDataFromWebtool();
    void reportButtonTapped();
    void mapButtonTapped();
    // The club of the row in the club preview before download.
    void openPreview(int row);

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    void didSelectRow(TableView *table, int row) override;

Q_SIGNALS:
    // The mode 1 request answered and the list shows its clubs.
    void clubsLoaded();

protected:
    void viewDidLoad() override;

private:
    void showClubs();

    ZRDataItem::Ptr m_clubItems;
    QString m_countryName;
    QString m_regionName;
    int m_displayAnnotation = 1;
    int m_callingModule = 0;
    bool m_loading = false;
    QPointer<RowButton> m_report;
    QPointer<BarButtonItem> m_mapButton;
};
