/*
 * Builds one row of the clubs list and keeps its logo in step with the club it shows. The
 * constructor makes the widgets once and layoutContent() places them at fixed positions.
 * applyCellData() sets the texts and calls fetchLogo(), which decodes or downloads the logo on the
 * executor and posts it back to the main thread. A per-filling number and a StopSource let a newer
 * filling, or the row being hidden, drop or stop an older fetch. showEvent() starts the fetch
 * again when hiding stopped it.
 */
#include "ClubCell.h"

#include "ClubPictures.h"
#include "DirectoryKeys.h"
#include "Executor.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "MainQueue.h"
#include "NearbyClubs.h"
#include "ZRGraphicsUtility.h"

#include <QPointer>

ClubCell::ClubCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setBackgroundColor(Qt::transparent);
    setSeparatorVisible(false);
    setSelectionStyle(SelectionStyle::None);
    m_container = new QWidget(contentView());
    m_container->setAutoFillBackground(true);
    QPalette palette = m_container->palette();
    // A white background at 90% opacity, so the table's own background shows through a little.
    palette.setColor(QPalette::Window, QColor(255, 255, 255, int(0.9 * 255)));
    m_container->setPalette(palette);
    m_clubImageView = new ImageView(m_container);
    m_clubImageView->setContentMode(ImageView::ContentMode::AspectFit);
    m_divider = new QWidget(m_container);
    m_divider->setAutoFillBackground(true);
    // The palette copied for the container is reused, so the divider gets it with only its window
    // colour changed.
    palette.setColor(QPalette::Window, ZRGraphicsUtility::colorFromHexRGB(QStringLiteral("cfcfcf")));
    m_divider->setPalette(palette);
    const QFont font = Fonts::named(QStringLiteral("HelveticaNeue"), 17);
    m_lblName = new Label(m_container);
    m_lblName->setFont(font);
    m_lblName->setNumberOfLines(2);
    m_lblName->setWordWrap(true);
    m_lblDistance = new Label(m_container);
    m_lblDistance->setFont(font);
    m_lblDistance->setNumberOfLines(0);
    m_lblTotal = new Label(m_container);
    m_lblTotal->setFont(font);
    m_arrow = new ImageView(Image::named(QStringLiteral("arrow_right_blue")), m_container);
    m_arrow->setContentMode(ImageView::ContentMode::AspectFit);
    textLabel()->hide();
    layoutContent();
}

void ClubCell::layoutContent()
{
    TableViewCell::layoutContent();
    if (!m_container)
        return; // still being built
    const int width = contentView()->width();
    // Logo in the left 100 pixels, a 1-pixel divider at x 100, texts from x 111. The name takes
    // the top 53 pixels; distance (x 111–201) and holes (x 201–291) share the bottom 22.
    m_container->setGeometry(0, 0, width, kContainerHeight);
    m_clubImageView->setGeometry(0, 0, 100, kContainerHeight);
    m_divider->setGeometry(100, 0, 1, kContainerHeight);
    m_lblName->setGeometry(111, 0, 180, 53);
    m_lblDistance->setGeometry(111, 53, 90, 22);
    m_lblTotal->setGeometry(201, 53, 90, 22);
    // The arrow is 18 high and centred: 75 / 2 − 9 = 28, so it spans y 28 to 46.
    m_arrow->setGeometry(int(width * 0.95), kContainerHeight / 2 - 9, 10, 18);
}

void ClubCell::applyCellData(const ZRDataItem::Ptr &club)
{
    m_lblName->setText(club ? club->stringProperty(DirectoryKeys::kFullOfficialName) : QString());
    m_lblTotal->setText(NearbyClubs::holesText(
        club, [](qint64 count) { return Localization::plural(QStringLiteral("Holes"), count); }));

    // Not cached: each filling fetches the logo again, and only the last
    // filling's logo is shown.
    m_thumbnail = club ? club->objectProperty(DirectoryKeys::kThumbnail) : QVariant();
    fetchLogo();
}

void ClubCell::fetchLogo()
{
    // Each fetch gets a new number, and only a reply carrying the latest one is shown. Filled with
    // club A (1), then club B (2), A's late reply sees 2 ≠ 1 and is dropped.
    const quint64 fill = ++m_fill;
    m_logoSet = false;
    // The previous fetch of this cell stops as its source goes.
    m_fetch = std::make_unique<StopSource>();
    const QVariant thumbnail = m_thumbnail;
    const QPointer<ClubCell> self(this);
    const bool started = Executor::shared().run(
        [self, fill, thumbnail](const StopToken &stop) {
            // A byte-array thumbnail is decoded as it is; any other value is taken as text and
            // downloaded first, under the fetch's stop token.
            const QImage picture = thumbnail.typeId() == QMetaType::QByteArray
                ? ClubPictures::decode(thumbnail.toByteArray())
                : ClubPictures::decode(ClubPictures::fetch(thumbnail.toString(), stop));
            if (stop.stopRequested())
                return; // not "no logo": the row went before it came
            MainQueue::async([self, fill, picture] {
                // The QPointer turns null if the cell is destroyed before the reply arrives.
                if (!self || self->m_fill != fill)
                    return;
                self->m_clubImageView->setImage(picture.isNull()
                        ? Image::named(QStringLiteral("thumbnail-default"))
                        : QPixmap::fromImage(picture));
                self->m_logoSet = true;
            });
        },
        m_fetch->token());
    // When the executor won't take the task, the default picture is shown at once, but m_logoSet
    // stays false and m_fetch stays set, so showEvent() won't try again.
    if (!started)
        m_clubImageView->setImage(Image::named(QStringLiteral("thumbnail-default")));
}

void ClubCell::hideEvent(QHideEvent *event)
{
    TableViewCell::hideEvent(event);
    // Scrolled away (the list keeps the cell for its row) or its screen
    // covered: a logo still on its way is fetched for nobody, and a list of
    // thousands of clubs would queue thousands of fetches.
    if (!m_logoSet)
        m_fetch.reset();
}

void ClubCell::showEvent(QShowEvent *event)
{
    TableViewCell::showEvent(event);
    // Restarts only a fetch that hideEvent() stopped, and only after at least one filling (m_fill
    // > 0).
    if (!m_logoSet && !m_fetch && m_fill > 0)
        fetchLogo();
}
