/*
 * Builds and fills the club rows of the directory lists. The constructor lays a translucent white
 * background, the logo, a divider, a two-line name, a grey status text and a drawn chevron into
 * the content view; layoutContent sizes them from the content width. applySearchCellData sets the
 * row's club id and name. applyFavouriteCellData also loads the logo: from a saved thumbnail file
 * if one loads, otherwise on the shared executor. The executor posts its result back to the main
 * thread, where it is used only if the row still shows that club. applyClubIcon records which club
 * the shown logo belongs to.
 */
#include "SCClubFavoriteCellList.h"

#include "ClubPictures.h"
#include "DirectoryKeys.h"
#include "DirectoryRecords.h"
#include "Executor.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "MainQueue.h"
#include "PlainFile.h"

#include <QImage>
#include <QPainter>
#include <QPointer>

using namespace DirectoryKeys;

namespace {

constexpr int kLogoSize = 60;
constexpr int kNameWidth = 180;

// The logo: the record's own picture, else what its address gives (an
// address the directory's picture rules allow, within their cap). Runs on a
// worker thread.
QImage fetchLogo(const QVariant &thumbnail, const StopToken &stop)
{
    // Bytes stored in the record are decoded directly. Any other value is taken as an address and
    // fetched with the stop token passed on. The caller treats a null result as failure.
    if (thumbnail.typeId() == QMetaType::QByteArray)
        return ClubPictures::decode(thumbnail.toByteArray());
    return ClubPictures::decode(ClubPictures::fetch(thumbnail.toString(), stop));
}

// A right-pointing chevron, drawn once.
QPixmap arrowPicture()
{
    // The canvas is a transparent 12x20. The grey 2.5-point line runs from (2,2) to the tip at
    // (10,10) and back to (2,18); the 2-point margin keeps the round caps, which reach 1.25 past
    // each end, inside the canvas.
    QPixmap picture(12, 20);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(199, 199, 204), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPolyline(QPolygonF({ QPointF(2, 2), QPointF(10, 10), QPointF(2, 18) }));
    return picture;
}

} // namespace

SCClubFavoriteCellList::SCClubFavoriteCellList(QWidget *parent)
    : TableViewCell(Style::Default, QStringLiteral("SCClubFavoriteCellList"), parent)
{
    setBackgroundColor(Qt::transparent);
    setSeparatorVisible(false);
    m_cellBackgroundView = new QWidget(contentView());
    m_cellBackgroundView->setAutoFillBackground(true);
    QPalette palette = m_cellBackgroundView->palette();
    palette.setColor(QPalette::Window, QColor(255, 255, 255, 230));
    m_cellBackgroundView->setPalette(palette);
    m_clubLogo = new ImageView(contentView());
    m_clubLogo->setContentMode(ImageView::ContentMode::AspectFit);
    m_verticalLine = new QWidget(contentView());
    m_verticalLine->setAutoFillBackground(true);
    // The palette copied for the background is reused, with only its window colour changed to grey
    // for the one-point divider.
    palette.setColor(QPalette::Window, QColor(200, 200, 205));
    m_verticalLine->setPalette(palette);
    m_clubName = new Label(contentView());
    m_clubName->setNumberOfLines(2);
    m_clubName->setWordWrap(true);
    m_clubStatus = new Label(contentView());
    m_clubStatus->setTextColor(QColor(120, 120, 125));
    m_rightArrow = new ImageView(arrowPicture(), contentView());
    m_rightArrow->setContentMode(ImageView::ContentMode::Center);
    textLabel()->hide();
    layoutContent();
}

void SCClubFavoriteCellList::layoutContent()
{
    TableViewCell::layoutContent();
    if (!m_cellBackgroundView)
        return; // still being built
    const int width = contentView()->width();
    m_cellBackgroundView->setGeometry(0, 0, width, kRowHeight);
    // The 60x60 logo is centred in the 75-point row: y = (75 - 60) / 2 = 7 after integer division.
    m_clubLogo->setGeometry(8, (kRowHeight - kLogoSize) / 2, kLogoSize, kLogoSize);
    // The divider stands at x 8 + 60 + 8 = 76 and runs from y 10 to 65, stopping 10 points short
    // of the row's top and bottom.
    m_verticalLine->setGeometry(8 + kLogoSize + 8, 10, 1, kRowHeight - 20);
    // The text starts at 8 + 60 + 17 = 85. The name's width is what is left before a 30-point
    // right margin, capped at 180, so on a 320-wide row 320 - 85 - 30 = 205 becomes 180.
    const int textX = 8 + kLogoSize + 17;
    // The name keeps its x and gets the row's height and a fixed width.
    m_clubName->setGeometry(textX, 0, std::min(kNameWidth, std::max(0, width - textX - 30)), kRowHeight);
    // The status line takes the bottom 22 points, inside the lower part of the name's full-height
    // frame, with the fixed 180 width even on narrow rows.
    m_clubStatus->setGeometry(textX, kRowHeight - 22, kNameWidth, 18);
    // The arrow's 20-point frame spans the row's height, and the centre content mode keeps the
    // chevron at its middle.
    m_rightArrow->setGeometry(width - 28, 0, 20, kRowHeight);
}

void SCClubFavoriteCellList::prepareForReuse()
{
    TableViewCell::prepareForReuse();
    // Clearing the id means a logo load still running for the previous club finds a different id
    // and is dropped, even before new data is applied. m_logoClubId is kept, so the old picture
    // stays until a new one is set.
    m_clubId.clear();
}

void SCClubFavoriteCellList::applyFavouriteCellData(const ZRDataItem::Ptr &club)
{
    // applySearchCellData must run first: it sets m_clubId, which loadLogo uses both for the file
    // path and to check the worker's answer.
    applySearchCellData(club);
    loadLogo(club);
}

void SCClubFavoriteCellList::applySearchCellData(const ZRDataItem::Ptr &club)
{
    // A null record gives an empty id and name; the status text is cleared in every case.
    m_clubId = club ? club->stringProperty(kId) : QString();
    m_clubName->setText(club ? club->stringProperty(kFullOfficialName) : QString());
    m_clubStatus->setText(QString());
}

void SCClubFavoriteCellList::applyClubIcon(const QPixmap &picture)
{
    m_clubLogo->setImage(picture);
    // The id is taken from m_clubId at the moment the picture is set, so it names the club the row
    // showed then.
    m_logoClubId = m_clubId;
}

void SCClubFavoriteCellList::loadLogo(const ZRDataItem::Ptr &club)
{
    // A saved logo file is read on the main thread and wins. If there is no path, or its bytes do
    // not load as a picture, the record's thumbnail is tried instead.
    const QString path = DirectoryRecords::thumbnailPath(m_clubId);
    if (!path.isEmpty()) {
        QPixmap picture;
        if (picture.loadFromData(PlainFile::read(path).bytes)) {
            applyClubIcon(picture);
            return;
        }
    }
    const QVariant thumbnail = club ? club->objectProperty(kThumbnail) : QVariant();
    // The id and the record's value are captured by value, and the cell only through a QPointer,
    // because the cell may be reused or destroyed before the worker finishes.
    const QString clubId = m_clubId;
    QPointer<SCClubFavoriteCellList> self(this);
    Executor::shared().run([self, thumbnail, clubId](const StopToken &stop) {
        const QImage image = fetchLogo(thumbnail, stop);
        MainQueue::async([self, image, clubId] {
            // The row may show another club by now.
            if (!self || self->m_clubId != clubId)
                return;
            // A failed fetch or decode gives a null image, and the bundled default thumbnail is
            // shown in its place.
            self->applyClubIcon(image.isNull() ? Image::named(QStringLiteral("thumbnail-default"))
                                               : QPixmap::fromImage(image));
        });
    });
}
