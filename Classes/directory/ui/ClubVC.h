#pragma once

#include "AppViewController.h"
#include "StopToken.h"
#include "ZRDataItem.h"

#include <QPointer>

#include <functional>

class ClubDetailViewController;
class ClubHotelsVC;
class ImageView;
class Label;
class RowButton;
class SegmentedControl;

// The overview of one club: its logo and name, the tab strip and the select
// button. For a favourite club the select button opens the course choice
// with the club's stored courses; any other club is downloaded first (logo
// file, courses, club file, favourite clubs) on the application's executor,
// then the course choice opens with the courses found. The tab strip shows
// the club information tab, and a hotels tab once a hotel list says the club
// has hotels. Main thread only.
class ClubVC : public AppViewController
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

    ImageView *logoView();
    Label *nameLabel();
    SegmentedControl *footerSegmentedControl();
    RowButton *selectButton();
    // The tabs, made on first use.
    ClubDetailViewController *clubDetailVC();
    ClubHotelsVC *clubHotelsVC();
    // The header's logo is being loaded.
    bool isLoadingLogo() const { return m_loadingLogo; }
    bool isDownloading() const { return m_downloading; }

    void moreButtonTapped();
    void segmentChanged(int index);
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
    QPointer<ClubDetailViewController> m_clubDetailVC;
    QPointer<ClubHotelsVC> m_clubHotelsVC;
};
