/*
 * Builds the hotels tab's card row: a white card in the content view holding a logo, a two-line
 * name, a grey detail line and a blue arrow, with the cell's own text label hidden and no
 * selection highlight. layoutContent places everything from the content view's width whenever the
 * base class lays out. The constructor calls it once at the end, so the card has a geometry from
 * the start.
 */
#include "HotelCell.h"

#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"

namespace {

constexpr int kLogoSide = 60;
constexpr int kArrowWidth = 10;
constexpr int kArrowHeight = 18;

} // namespace

HotelCell::HotelCell(QWidget *parent)
    : TableViewCell(Style::Default, QStringLiteral("HotelCell"), parent)
{
    setBackgroundColor(Qt::transparent);
    setSeparatorVisible(false);
    setSelectionStyle(SelectionStyle::None);
    m_card = new QWidget(contentView());
    m_card->setObjectName(QStringLiteral("hotelCard"));
    m_card->setAutoFillBackground(true);
    QPalette palette = m_card->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_card->setPalette(palette);
    m_logo = new ImageView(m_card);
    m_logo->setObjectName(QStringLiteral("logoImageView"));
    m_logo->setContentMode(ImageView::ContentMode::AspectFit);
    m_title = new Label(m_card);
    m_title->setObjectName(QStringLiteral("titleLabel"));
    m_title->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_title->setNumberOfLines(2);
    m_title->setWordWrap(true);
    m_detail = new Label(m_card);
    m_detail->setObjectName(QStringLiteral("detailLabel"));
    m_detail->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 17));
    m_detail->setTextColor(QColor(110, 110, 115));
    m_arrow = new ImageView(Image::named(QStringLiteral("arrow_right_blue")), m_card);
    m_arrow->setContentMode(ImageView::ContentMode::AspectFit);
    textLabel()->hide();
    layoutContent();
}

void HotelCell::layoutContent()
{
    TableViewCell::layoutContent();
    if (!m_card)
        return; // still being built
    const int width = contentView()->width();
    m_card->setGeometry(0, 0, width, kCardHeight);
    // The 60x60 logo is centred in the 80-point card: y = (80 - 60) / 2 = 10.
    m_logo->setGeometry(10, (kCardHeight - kLogoSide) / 2, kLogoSide, kLogoSide);
    const int textX = 10 + kLogoSide + 12;
    // The text runs between logo and arrow. It starts at 10 + 60 + 12 = 82 and leaves 10 + 24 on
    // the right, so a 320-wide cell gives 320 - 82 - 34 = 204. The width is clamped to 0 on very
    // narrow cells.
    const int textWidth = std::max(0, width - textX - kArrowWidth - 24);
    // The title gets 42 points from y 8 for its two lines, and the detail the 22 points below it
    // at y 50. Together they end at 72, inside the 80-point card.
    m_title->setGeometry(textX, 8, textWidth, 42);
    m_detail->setGeometry(textX, 50, textWidth, 22);
    // The arrow sits 12 points from the right edge and is centred vertically: y = (80 - 18) / 2 =
    // 31.
    m_arrow->setGeometry(
        width - kArrowWidth - 12, (kCardHeight - kArrowHeight) / 2, kArrowWidth, kArrowHeight);
}
