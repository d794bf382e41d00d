/*
 * Lists the hotels of the club in m_clubData. viewDidLoad asks ParseService for that club's
 * hotels; the callback stores the reply, reloads the table and emits hotelsLoaded. Each cell is
 * filled from the reply's child at its row. Its logo is decoded on the executor, keyed by row and
 * logo value, so a recycled cell ignores a late result. A tap opens the hotel's page through
 * ClubLinks, and a scroll at the top hands scrolling back to the delegate.
 */
#include "ClubHotelsVC.h"

#include "ActivityIndicator.h"
#include "ClubContact.h"
#include "ClubLinks.h"
#include "ClubPictures.h"
#include "DirectoryKeys.h"
#include "Executor.h"
#include "GoogleAnalytics.h"
#include "HotelCell.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "MainQueue.h"
#include "ParseService.h"
#include "ScrollHandOff.h"
#include "TableView.h"

#include <QScrollBar>

namespace {

// Property names read from each hotel item of the reply.
const QString kHotelName = QStringLiteral("hotel_name");
const QString kHotelDistance = QStringLiteral("hotel_distance");
const QString kHotelUrl = QStringLiteral("hotel_URL");
const QString kLogoImage = QStringLiteral("logo_image");

} // namespace

ClubHotelsVC::ClubHotelsVC(QObject *parent)
    : DirectoryListVC(parent)
{ }

ClubHotelsVC::~ClubHotelsVC() = default;

ClubHotelsVC *ClubHotelsVC::viewController()
{
    return new ClubHotelsVC;
}

void ClubHotelsVC::viewDidLoad()
{
    DirectoryListVC::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("Club Hotels List screen"));
    setUpList(QStringLiteral("ClubHotelsView"), HotelCell::kCardHeight + HotelCell::kGap, QString());
    connect(ScrollHandOff::of(tableView()), &ScrollHandOff::didScroll, this, &ClubHotelsVC::scrollViewDidScroll);

    // An empty item before the request keeps the table at zero rows while it loads.
    m_listOfHotels = ZRDataItem::create();
    m_loading = true;
    spinner()->startAnimating();
    // Without club data the id is empty, and the request is still made.
    const QString clubId = m_clubData ? m_clubData->stringProperty(DirectoryKeys::kId) : QString();
    const QPointer<ClubHotelsVC> screen(this);
    ParseService::sharedInstance().fetchClubHotelsForClub(
        clubId, [screen](const ZRDataItem::Ptr &hotels, const ParseError &) {
            if (!screen)
                return;
            // Loading ends even when the views are gone, so isLoading is false after any answer.
            screen->m_loading = false;
            // The club screen may outlive its views until its deletion.
            if (!screen->isViewLoaded())
                return;
            screen->spinner()->stopAnimating();
            // A null reply gives numberOfRows 0.
            screen->m_listOfHotels = hotels;
            screen->tableView()->reloadData();
            Q_EMIT screen->hotelsLoaded();
        });
}

void ClubHotelsVC::scrollViewDidScroll(int offset)
{
    // Positive offsets are ordinary scrolling; only at or above the top is the bar pinned and the
    // delegate told.
    if (offset > 0)
        return;
    tableView()->verticalScrollBar()->setValue(0);
    if (m_delegate)
        m_delegate->scrollViewDidReachTop(tableView());
}

int ClubHotelsVC::numberOfRows(TableView *)
{
    return m_listOfHotels ? m_listOfHotels->numberOfChilds() : 0;
}

TableViewCell *ClubHotelsVC::cellForRow(TableView *table, int row)
{
    auto *cell = qobject_cast<HotelCell *>(table->dequeueReusableCell(QStringLiteral("HotelCell")));
    if (!cell)
        cell = new HotelCell;
    // A null child leaves both labels empty and gives the default logo.
    const ZRDataItem::Ptr hotel = m_listOfHotels ? m_listOfHotels->childrenAtIndex(row) : nullptr;
    cell->titleLabel()->setText(hotel ? hotel->stringProperty(kHotelName) : QString());
    cell->detailLabel()->setText(hotel ? hotel->stringProperty(kHotelDistance) : QString());
    loadLogo(cell, row, hotel);
    return cell;
}

void ClubHotelsVC::loadLogo(HotelCell *cell, int row, const ZRDataItem::Ptr &hotel)
{
    const QVariant logo = hotel ? hotel->objectProperty(kLogoImage) : QVariant();
    // Ties the result to this row and logo: row 3 gives "3|" plus the logo text. If the cell is
    // refilled for another row before the decode ends, its key differs and the late picture is
    // dropped.
    const QString key = QStringLiteral("%1|%2").arg(row).arg(logo.toString());
    cell->setLogoKey(key);
    // Cleared first, so a recycled cell never shows another hotel's logo while this one loads.
    cell->logoImageView()->setImage(QPixmap());
    const QPointer<HotelCell> target(cell);
    const QPointer<ClubHotelsVC> screen(this);
    auto show = [target, screen, key, row](const QImage &picture) {
        if (!target || target->logoKey() != key)
            return;
        // A null picture, from a failed fetch or decode, shows the default thumbnail.
        target->logoImageView()->setImage(picture.isNull() ? Image::named(QStringLiteral("thumbnail-default"))
                                                           : QPixmap::fromImage(picture));
        if (screen)
            Q_EMIT screen->logoShown(row);
    };
    const bool started = Executor::shared().run(
        [logo, show](const StopToken &stop) {
            // Picture bytes are taken as they are; a text is an address.
            const QImage picture = logo.typeId() == QMetaType::QByteArray
                ? ClubPictures::decode(logo.toByteArray())
                : ClubPictures::decode(ClubPictures::fetch(logo.toString(), stop));
            // After a stop nothing is posted, so the cell keeps its cleared logo.
            if (!stop.stopRequested())
                MainQueue::async([show, picture] { show(picture); });
        },
        workToken());
    // When the executor refuses the job, the default logo is set at once.
    if (!started)
        show(QImage());
}

void ClubHotelsVC::didSelectRow(TableView *table, int row)
{
    table->deselectRow(row, true);
    if (const ZRDataItem::Ptr hotel = m_listOfHotels ? m_listOfHotels->childrenAtIndex(row) : nullptr)
        openWeb(hotel->stringProperty(kHotelUrl));
}

void ClubHotelsVC::openWeb(const QString &address)
{
    ClubLinks::presentWebPage(this, ClubContact::webUrl(address), QStringLiteral("hotelPage"));
}
