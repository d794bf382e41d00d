/*
 * Builds the club's detail screen as one vertical column and fills it only on its first
 * appearance: the name, the contact rows and the logo. Unless the club is a favourite, the logo is
 * fetched on the shared executor, handed to ClubDownloader::writeLogo from the worker, and then
 * shown on the main queue. The first press of the download button disables it. A favourite then
 * goes straight to the course choice with its stored courses. Any other club is downloaded through
 * ClubSelection with the screen's stop token, and the course choice opens through the callback
 * given. The destructor's stop request reaches any fetch still running.
 */
#include "SCPlaceDownloadVC.h"

#include "ActivityIndicator.h"
#include "AppTableViewController.h"
#include "Button.h"
#include "ClubContact.h"
#include "ClubDownloader.h"
#include "ClubLinks.h"
#include "ClubPictures.h"
#include "ClubSelection.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "Executor.h"
#include "Fonts.h"
#include "GoogleAnalytics.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "PlainFile.h"
#include "RowButton.h"

#include <QVBoxLayout>

using namespace DirectoryKeys;

namespace {

// A one-pixel light grey rule, put between the name and the rows and between the contact rows.
QWidget *greyLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #d3d3d3;"));
    return line;
}

} // namespace

SCPlaceDownloadVC::SCPlaceDownloadVC(QObject *parent)
    : AppViewController(parent)
{ }

SCPlaceDownloadVC::~SCPlaceDownloadVC()
{
    // Stops any logo fetch or club download started with this screen's token. A logo callback
    // already queued checks its QPointer, so it does nothing once the screen is gone.
    m_stop.requestStop();
}

ImageView *SCPlaceDownloadVC::thumbnailView()
{
    // view() is called only for its side effect: the view is built, and with it the field, before
    // the pointer is returned. The accessors below do the same.
    view();
    return m_thumbnail;
}

Label *SCPlaceDownloadVC::placeName()
{
    view();
    return m_name;
}

RowButton *SCPlaceDownloadVC::placeAdressButton()
{
    view();
    return m_address;
}

RowButton *SCPlaceDownloadVC::placeTel()
{
    view();
    return m_tel;
}

RowButton *SCPlaceDownloadVC::placeEmail()
{
    view();
    return m_email;
}

RowButton *SCPlaceDownloadVC::placeWeb()
{
    view();
    return m_web;
}

Button *SCPlaceDownloadVC::downloadButton()
{
    view();
    return m_download;
}

RowButton *SCPlaceDownloadVC::contactRow(const QString &name)
{
    // Each contact row is a child of the root view with a blue right arrow and a hidden icon, so
    // only the title and the arrow show. The caller sets its height and connects its click.
    auto *row = new RowButton(view());
    row->setObjectName(name);
    // The alpha is int(0.9 * 255) = int(229.5) = 229 of 255, a nearly opaque white over the
    // blurred background.
    row->setBackgroundColor(QColor(255, 255, 255, int(0.9 * 255)));
    row->setupValuesWithIconImage(QString(), QStringLiteral("arrow_right_blue"), QString());
    row->iconImageView()->hide();
    row->lblTitle()->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 16));
    row->lblTitle()->setTextColor(Qt::black);
    return row;
}

void SCPlaceDownloadVC::viewDidLoad()
{
    AppViewController::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("Scorecard - Golf Club details"));
    QWidget *root = view();
    root->setObjectName(QStringLiteral("SCPlaceDownload"));
    AppTableViewController::insertBlurredBackground(this);
    // A screen opened without an item gets an empty one, so applyItem and the handlers can read
    // properties without a null check.
    if (!data())
        setData(ZRDataItem::create());

    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 12, 0, 12);
    column->setSpacing(0);
    m_thumbnail = new ImageView(root);
    m_thumbnail->setObjectName(QStringLiteral("thumbnailView"));
    m_thumbnail->setContentMode(ImageView::ContentMode::AspectFit);
    m_thumbnail->setFixedHeight(100);
    column->addWidget(m_thumbnail);
    column->addSpacing(6);
    m_name = new Label(root);
    m_name->setObjectName(QStringLiteral("placeName"));
    m_name->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17));
    m_name->setTextColor(Qt::white);
    m_name->setAlignment(Qt::AlignCenter);
    m_name->setNumberOfLines(2);
    m_name->setWordWrap(true);
    m_name->setMinimumHeight(44);
    column->addWidget(m_name);
    column->addWidget(greyLine(root));

    m_address = contactRow(QStringLiteral("placeAdressButton"));
    m_address->setFixedHeight(60);
    m_address->lblTitle()->setNumberOfLines(2);
    m_address->lblTitle()->setWordWrap(true);
    connect(m_address, &RowButton::clicked, this, &SCPlaceDownloadVC::openMap);
    m_tel = contactRow(QStringLiteral("placeTel"));
    connect(m_tel, &RowButton::clicked, this, &SCPlaceDownloadVC::phoneCall);
    m_email = contactRow(QStringLiteral("placeEmail"));
    connect(m_email, &RowButton::clicked, this, &SCPlaceDownloadVC::openEmail);
    m_web = contactRow(QStringLiteral("placeWeb"));
    connect(m_web, &RowButton::clicked, this, &SCPlaceDownloadVC::openWeb);
    // The address row keeps its 60-pixel, two-line height and the others get 45. A grey rule
    // follows every row except the web row, which is last.
    for (RowButton *row : { m_address.data(), m_tel.data(), m_email.data(), m_web.data() }) {
        if (row != m_address)
            row->setFixedHeight(45);
        column->addWidget(row);
        if (row != m_web)
            column->addWidget(greyLine(root));
    }
    column->addSpacing(40);

    m_download = new Button(root);
    m_download->setObjectName(QStringLiteral("downloadButton"));
    m_download->setFixedHeight(45);
    m_download->setFont(Fonts::named(QStringLiteral("HelveticaNeue-Bold"), 17));
    m_download->setTitle(Localization::text(QStringLiteral("296-ButtonWeiter")));
    // The same title for the normal and the selected state, so pressing does not change the text.
    m_download->setTitle(Localization::text(QStringLiteral("296-ButtonWeiter")), Button::Selected);
    connect(m_download, &Button::clicked, this, &SCPlaceDownloadVC::download);
    column->addWidget(m_download);
    column->addSpacing(10);
    column->addWidget(activity(), 0, Qt::AlignHCenter);
    column->addStretch(1);
}

void SCPlaceDownloadVC::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    // The button's colours are set again on every appearance, after the base class's
    // viewWillAppear.
    m_download->setBackgroundColor(Qt::white);
    m_download->setTitleColor(QColor(0, 122, 255));
    m_download->setTitleColor(QColor(0, 122, 255), Button::Highlighted);
}

void SCPlaceDownloadVC::viewDidAppear(bool animated)
{
    AppViewController::viewDidAppear(animated);
    // m_applied keeps applyItem and the logo download to the first appearance; later appearances
    // leave the filled rows and the logo as they are.
    if (m_applied)
        return;
    m_applied = true;
    applyItem();
    downloadThumbnail();
}

void SCPlaceDownloadVC::applyItem()
{
    const ZRDataItem::Ptr club = data();
    // Each contact line is a localized format filled from the club's properties. The address joins
    // street, zip code and town in that order.
    m_name->setText(club->stringProperty(kFullOfficialName));
    m_address->lblTitle()->setText(
        ClubContact::format(Localization::text(QStringLiteral("63-PlaceAdressFormat")),
            { club->stringProperty(ClubContact::kAddress1), club->stringProperty(ClubContact::kZipCode),
                club->stringProperty(ClubContact::kCityTown) }));
    m_tel->lblTitle()->setText(ClubContact::format(Localization::text(QStringLiteral("65-PlaceTelFormat")),
        { club->stringProperty(ClubContact::kPhone) }));
    m_email->lblTitle()->setText(
        ClubContact::format(Localization::text(QStringLiteral("66-PlaceEmailFormat")),
            { club->stringProperty(ClubContact::kEmail) }));
    const QString website = club->stringProperty(ClubContact::kWebsite);
    // A club without a web site hides its row, and the column closes the gap. The rule above the
    // row stays.
    if (website.isEmpty()) {
        m_web->hide();
    } else {
        m_web->lblTitle()->setText(
            ClubContact::format(Localization::text(QStringLiteral("67-PlaceWebFormat")), { website }));
        m_web->show();
    }
}

void SCPlaceDownloadVC::downloadThumbnail()
{
    // A favourite shows whatever logo file is already stored and fetches nothing.
    if (m_isFavorites) {
        showLogo();
        return;
    }
    const ZRDataItem::Ptr club = data();
    const QString clubId = club->stringProperty(kId);
    const QString address = club->stringProperty(kThumbnail);
    // With no picture address, or a picture already held, the stored file is shown at once.
    if (address.isEmpty() || ClubPictures::holdsPicture(club)) {
        showLogo();
        return;
    }
    const QPointer<SCPlaceDownloadVC> screen(this);
    // The fetch runs off the main thread. A stop request after the fetch drops the bytes without
    // writing them. Only the display goes back to the main queue, guarded by the QPointer.
    const bool started = Executor::shared().run(
        [clubId, address, screen](const StopToken &stop) {
            const QByteArray bytes = ClubPictures::fetch(address, stop);
            if (stop.stopRequested())
                return;
            ClubDownloader::writeLogo(clubId, bytes);
            MainQueue::async([screen] {
                if (screen)
                    screen->showLogo();
            });
        },
        m_stop.token());
    // If the executor does not take the job, the stored logo is shown at once, so logoShown is
    // still emitted.
    if (!started)
        showLogo();
}

void SCPlaceDownloadVC::showLogo()
{
    // An empty path or an unreadable file leaves a null pixmap, which empties the view. logoShown
    // is emitted either way.
    const QString path = DirectoryRecords::thumbnailPath(data()->stringProperty(kId));
    QPixmap picture;
    if (!path.isEmpty())
        picture.loadFromData(PlainFile::read(path).bytes);
    m_thumbnail->setImage(picture);
    Q_EMIT logoShown();
}

void SCPlaceDownloadVC::download()
{
    // Ignores a second press while a download runs or once the button is disabled.
    if (m_downloading || !m_download->isEnabled())
        return;
    m_download->setEnabled(false);
    const ZRDataItem::Ptr club = data();
    // A favourite needs no download: its stored courses go straight to the course choice, and no
    // spinner is shown.
    if (m_isFavorites) {
        gotoChoosePlace(ClubSelection::favouriteCoursesOf(club->stringProperty(kId)));
        return;
    }
    // The flag and the spinner are set before starting. If startDownload reports that nothing
    // started, both are undone below; a started download clears them in gotoChoosePlace.
    m_downloading = true;
    activity()->startAnimating();
    // The module is copied so the worker lambda holds its own value, not the screen's field.
    const int module = m_callingModule;
    const bool started = ClubSelection::startDownload(
        this, m_stop.token(), club, module,
        [club, module](
            const StopToken &stop) { return ClubDownloader::downloadFavouriteFirst(club, module, stop); },
        [this](const ZRDataItem::Ptr &courses) { gotoChoosePlace(courses); });
    if (!started) {
        m_downloading = false;
        activity()->stopAnimating();
    }
}

void SCPlaceDownloadVC::gotoChoosePlace(const ZRDataItem::Ptr &courses)
{
    // Clears the download state before opening the next screen, for both the favourite path and
    // the downloaded one.
    m_downloading = false;
    activity()->stopAnimating();
    ClubSelection::openCourseChoice(this, courses, m_callingModule, m_isFavorites);
}

void SCPlaceDownloadVC::phoneCall()
{
    const QString phone = data()->stringProperty(ClubContact::kPhone);
    // The phone number itself is passed as the text to offer when the telephone address cannot be
    // opened.
    ClubLinks::openOrOffer(this, ClubContact::telephoneUrl(phone), phone);
}

void SCPlaceDownloadVC::openEmail()
{
    ClubLinks::composeMail(this, data()->stringProperty(ClubContact::kEmail));
}

void SCPlaceDownloadVC::openWeb()
{
    ClubLinks::presentWebPage(this, ClubContact::webUrl(data()->stringProperty(ClubContact::kWebsite)),
        QStringLiteral("clubWebsite"));
}

void SCPlaceDownloadVC::openMap()
{
    ClubLinks::openMap(this, data(), 0);
}
