#pragma once

#include "DirectoryListVC.h"
#include "ZRDataItem.h"

class HotelCell;
class QAbstractScrollArea;

// Told when the hotels tab's table was pulled back to its top, so that the
// club screen scrolls again.
class ClubHotelsDelegate
{
public:
    virtual ~ClubHotelsDelegate() = default;
    virtual void scrollViewDidReachTop(QAbstractScrollArea *scrollView) = 0;
};

// The hotels tab of the club screen: the hotels near the club from the
// hotel list, one card each (logo, name, distance) in the list's order. A
// tap opens the hotel's web page in the in-app browser. Each card's logo is
// fetched on the application's executor every time the card is filled
// (https, or http to this machine, within the picture cap); a card without
// one shows "thumbnail-default". Main thread only.
class ClubHotelsVC : public DirectoryListVC
{
    Q_OBJECT

public:
    explicit ClubHotelsVC(QObject *parent = nullptr);
    ~ClubHotelsVC() override;

    static ClubHotelsVC *viewController();

    ZRDataItem::Ptr clubData() const { return m_clubData; }
    void setClubData(const ZRDataItem::Ptr &club) { m_clubData = club; }
    // The hotels shown: none until the list answered (or after a failure).
    ZRDataItem::Ptr listOfHotels() const { return m_listOfHotels; }
    bool isLoading() const { return m_loading; }

    TableView *hotelsTableView() { return tableView(); }
    // Not owned; the club screen clears it before it goes.
    void setDelegate(ClubHotelsDelegate *delegate) { m_delegate = delegate; }
    ClubHotelsDelegate *delegate() const { return m_delegate; }
    // A scroll of the table: at or above its top the delegate is told.
    void scrollViewDidScroll(int offset);

    // Opens the hotel's page; an address without "http://" or "https://"
    // in front gets "http://". An address that is no web page opens nothing.
    void openWeb(const QString &address);

    int numberOfRows(TableView *table) override;
    TableViewCell *cellForRow(TableView *table, int row) override;
    void didSelectRow(TableView *table, int row) override;

Q_SIGNALS:
    // The hotel list answered and the table was reloaded.
    void hotelsLoaded();
    // A card's logo was set (fetched or the default).
    void logoShown(int row);

protected:
    void viewDidLoad() override;

private:
    void loadLogo(HotelCell *cell, int row, const ZRDataItem::Ptr &hotel);

    ClubHotelsDelegate *m_delegate = nullptr;
    ZRDataItem::Ptr m_clubData;
    ZRDataItem::Ptr m_listOfHotels;
    bool m_loading = false;
};
