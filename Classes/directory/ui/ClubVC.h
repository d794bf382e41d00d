#pragma once

#include "AppViewController.h"
#include "ClubDetailViewController.h"
#include "ClubHotelsVC.h"
#include "ClubVCCell.h"
#include "StopToken.h"
#include "ZRDataItem.h"

#include <QPointer>

#include <functional>

class ImageView;
class Label;
class QScrollArea;
class RowButton;
class SegmentedControl;

// The overview of one club: its logo and name, the tab strip and the select
// button. For a favourite club the select button opens the course choice
// with the club's stored courses; any other club is downloaded first (logo
// file, courses, club file, favourite clubs) on the application's executor,
// then the course choice opens with the courses found. The tab strip shows
// the club information tab, and a hotels tab once a hotel list says the club
// has hotels. The header and the select button scroll away first (the outer
// table); once the tab strip reaches the top, the shown tab's table scrolls,
// and pulling that back down past its top scrolls the outer table again -
// by mouse wheel, touchpad or finger. Main thread only.
class ClubVC : public AppViewController, public ClubDetailDelegate, public ClubHotelsDelegate
{
    Q_OBJECT

public:
    // Asks whether the club has hotels and answers on the main thread.
    using HotelCheck = std::function<void(const QString &clubId, std::function<void(bool)> answer)>;

    explicit ClubVC(QObject *parent = nullptr);
    ~ClubVC() override;

    static ClubVC *viewController();
    // The hotel list's check; the default asks ParseService's hotel list.
    static void setHotelCheck(HotelCheck check);

    int callingModule() const { return m_callingModule; }
    void setCallingModule(int module) { m_callingModule = module; }
    bool isFavorites() const { return m_isFavorites; }
    void setIsFavorites(bool favorites) { m_isFavorites = favorites; }
    bool isFromGolfGuide() const { return m_isFromGolfGuide; }
    void setIsFromGolfGuide(bool fromGuide) { m_isFromGolfGuide = fromGuide; }

    // The outer table: header, select button, then the tab strip with the
    // shown tab, as tall as the view.
    QScrollArea *tblClub();
    // The tab strip and the tab container; the outer table stops at its y.
    QWidget *footerView();
    ImageView *logoView();
    Label *nameLabel();
    SegmentedControl *footerSegmentedControl();
    RowButton *selectButton();
    // The tabs, made on first use.
    ClubDetailViewController *clubDetailVC();
    ClubHotelsVC *clubHotelsVC();
    // The outer table's one section has no rows: the header and the
    // select button are its header and footer. A row would be a ClubVCCell.
    int numberOfRows() const { return 0; }
    ClubVCCell *cellForRow(int row);
    // The header's logo is being loaded.
    bool isLoadingLogo() const { return m_loadingLogo; }
    bool isDownloading() const { return m_downloading; }

    void moreButtonTapped();
    void segmentChanged(int index);
    // The outer table scrolled: at the tab strip it stops and hands on to the
    // tabs' tables; above it the tabs' tables stop.
    void scrollViewDidScroll(int offset);
    // A tab's table was pulled back to its top: the outer table scrolls again.
    void scrollViewDidReachTop(QAbstractScrollArea *scrollView) override;
    // A new record with the favourite courses of this club, in the store's
    // order.
    ZRDataItem::Ptr getClubPlaceDetails() const;

Q_SIGNALS:
    void logoLoaded();

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void placeSelectButtonContents();
    void loadLogo();
    void checkHotelsAvailableForClub(const QString &clubId);
    void gotoChoosePlace(const ZRDataItem::Ptr &courses);
    void addClubDetailTabController();
    void addClubHotelsListTabController();
    void showTab(ViewController *tab);
    // Whether both tabs' tables scroll.
    void setTabsScrollEnabled(bool enabled);
    // The outer offset is above the tab strip: the tabs stop, it scrolls.
    void scrollOuterWhileAboveTabs();

    StopSource m_stop;
    int m_callingModule = 0;
    bool m_isFavorites = false;
    bool m_isFromGolfGuide = false;
    bool m_loadingLogo = false;
    bool m_downloading = false;
    QPointer<ImageView> m_logo;
    QPointer<Label> m_name;
    QPointer<SegmentedControl> m_segment;
    QPointer<RowButton> m_select;
    QPointer<QWidget> m_container;
    QPointer<QScrollArea> m_outer;
    QPointer<QWidget> m_footerView;
    QPointer<ClubDetailViewController> m_clubDetailVC;
    QPointer<ClubHotelsVC> m_clubHotelsVC;
};
