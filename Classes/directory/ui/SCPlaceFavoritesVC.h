#pragma once

#include "AppTableViewController.h"

// The favourite (downloaded) courses as a list from which a course goes
// straight to the active round: "name" over the club's name, in brackets
// when the course lacks scorecard or GPS data. The scorecard (module 1)
// refuses a course without a scorecard, the GPS module (2) one without GPS
// data; a round under way keeps its course. Main thread only.
class SCPlaceFavoritesVC : public AppTableViewController
{
    Q_OBJECT

public:
    explicit SCPlaceFavoritesVC(QObject *parent = nullptr);
    ~SCPlaceFavoritesVC() override;

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }

    // The row's main text: "name", or "(name)" without scorecard or GPS data.
    static QString courseTitle(const ZRDataItem::Ptr &course);

    ZRDataTableViewCell *getCell() override;
    void applyData(const ZRDataItem::Ptr &record, ZRDataTableViewCell *cell) override;
    void didSelectItem(int row) override;
    // Moves a course to another row; the list keeps the user's order.
    void moveRow(int from, int to);

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void unbind();

    int m_callingModule = 1;
};
