/*
 * Draws the rows of the location and search lists. LocationViewTableCell paints a coloured band
 * behind an icon and a bold two-line title whose colour, black or white, is chosen for contrast
 * with the band; setModule, setColor and setIcon each depend on the module, and the tips module
 * gets a smaller layout. DetailViewTableCell reuses that cell for search hits, on a white band
 * with three lines and the icon's stored name, and forItem builds or reuses one.
 * RuleSectionHeaderCell shows a wrapping section title, and heightFor measures the height such a
 * title needs with the same font.
 */
#include "LocationViewTableCell.h"

#include "ContentModule.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "Localization.h"
#include "RuleSearch.h"
#include "RulesShell.h"
#include "RulesYearManager.h"
#include "TableView.h"

#include <QFontMetrics>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kTipsModule = 3;
// Between a section title and the sides of its list.
constexpr int kTitleMargin = 10;

// Bold 18 px font of row titles and section titles; heightFor measures with this same font, so the
// measured height matches what the label wraps to.
QFont rowFont()
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(18);
    return font;
}

// WCAG's relative luminance of an sRGB colour.
double luminance(const QColor &color)
{
    // Undoes the sRGB curve for each channel in 0..1, then weights the channels, so black gives 0
    // and white 1.
    const auto linear
        = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

} // namespace

LocationViewTableCell::LocationViewTableCell(QWidget *parent)
    : LocationViewTableCell(kReuseIdentifier, parent)
{ }

LocationViewTableCell::LocationViewTableCell(const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(Style::Default, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    setSeparatorVisible(false);
    // The platform's label: a QLabel in a list would paint in the list's
    // text colour whatever colour it is given.
    m_label = new Label(contentView());
    m_label->setFont(rowFont());
    m_label->setNumberOfLines(2);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_icon = new ImageView(contentView());
    m_icon->setContentMode(ImageView::ContentMode::AspectFit);
    m_icon->setBackgroundColor(Qt::transparent);
    setModule(ContentModule::kRules);
}

void LocationViewTableCell::setModule(int module)
{
    m_module = module;
    m_label->setTextColor(titleColorOn(m_bandColor));
    layoutContent();
}

void LocationViewTableCell::setLabel(const QString &text)
{
    m_label->setText(text);
}

QString LocationViewTableCell::label() const
{
    return m_label->text();
}

QColor LocationViewTableCell::titleColorOn(const QColor &band)
{
    // Black on a light band, white on a dark one: whichever stands out
    // more. The two stand out equally at a luminance of about 0.18.
    const double l = luminance(band);
    // Compares black's contrast ratio with the band, (l + 0.05) / 0.05, against white's, 1.05 / (l
    // + 0.05); e.g. l = 0.5 gives 11 against 1.9, so black. A tie goes to black.
    return (l + 0.05) / 0.05 >= 1.05 / (l + 0.05) ? QColor(Qt::black) : QColor(Qt::white);
}

QColor LocationViewTableCell::colorFromHex(const QString &hex, int module)
{
    bool ok = false;
    // The first character is skipped and the rest read as hex; e.g. "#1E3651" gives red 30, green
    // 54, blue 81. A string that does not parse gives black.
    const uint value = hex.mid(1).toUInt(&ok, 16);
    QColor colour = ok ? QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff) : QColor(Qt::black);
    // Tips bands are opaque; other modules' bands are 90 % opaque.
    colour.setAlphaF(module == kTipsModule ? 1.0 : 0.9);
    return colour;
}

void LocationViewTableCell::setColor(const QString &hex)
{
    // The alpha follows the module already set, so setModule must come first; calling setModule
    // again recomputes the title colour for the new band.
    m_bandColor = colorFromHex(hex, m_module);
    setModule(m_module);
    update();
}

void LocationViewTableCell::setIcon(const QString &name, int module)
{
    // Cleared first, so a reused cell never keeps the previous row's icon; an empty name leaves it
    // blank.
    m_icon->setImage(QPixmap());
    if (name.isEmpty())
        return;
    // Tips icons load as named images; other modules' icons go through the image cache under the
    // name cachedIconName gives.
    if (module == kTipsModule)
        m_icon->setImage(Image::named(name));
    else
        m_icon->setCachedImageWithName(cachedIconName(name, module));
}

QString LocationViewTableCell::cachedIconName(const QString &name, int module) const
{
    // The name is mapped for the module by RulesYearManager before the cache lookup.
    return RulesYearManager::actualImageName(name, module);
}

DetailViewTableCell *DetailViewTableCell::forItem(
    TableView *table, const rules::BookItemSummary &item, int module)
{
    // A reused hit cell if the table has one, else a new one; module, title and icon are set anew
    // either way.
    auto *cell = qobject_cast<DetailViewTableCell *>(table->dequeueReusableCell(kReuseIdentifier));
    if (!cell)
        cell = new DetailViewTableCell;
    cell->setModule(module);
    // The title is built from the summary and the game type, with Localization::text for its keys.
    cell->setLabel(RuleSearch::rowTitle(
        item, RulesShell::current().gameType(), [](const QString &key) { return Localization::text(key); }));
    cell->setIcon(item.iconfile, module);
    return cell;
}

QString DetailViewTableCell::cachedIconName(const QString &name, int) const
{
    // Rule rows show the cached picture under its stored name.
    return name;
}

bool LocationViewTableCell::hasIcon() const
{
    return !m_icon->image().isNull();
}

void LocationViewTableCell::layoutContent()
{
    TableViewCell::layoutContent(); // sizes the content view
    const int w = contentView()->width();
    if (m_module == kTipsModule) {
        // Tips: a 72 by 72 icon inset by 4, and the title from x 90 to 10 short of the right edge.
        // Widths are clamped at zero for very narrow cells.
        m_icon->setGeometry(4, 4, 72, 72);
        m_label->setGeometry(90, 5, qMax(0, w - 90 - 10), 70);
    } else {
        // Rules: a 118 by 86 icon at the corner and the title from x 140, both as high as the
        // band.
        m_icon->setGeometry(0, 0, 118, 86);
        m_label->setGeometry(140, 0, qMax(0, w - 140 - 10), 86);
    }
}

void LocationViewTableCell::paintEvent(QPaintEvent *event)
{
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    // The band matches the layout heights, 80 for tips and 86 for rules; the rest of a taller row
    // stays unpainted.
    const int band = m_module == kTipsModule ? 80 : 86;
    painter.fillRect(QRect(0, 0, width(), band), m_bandColor);
}

DetailViewTableCell::DetailViewTableCell(QWidget *parent)
    : LocationViewTableCell(kReuseIdentifier, parent)
{
    // Hit rows sit on a white band; setModule below then picks black titles for it.
    m_bandColor = Qt::white;
    m_label->setNumberOfLines(3);
    // At most three lines, and never taller than the 86-high band.
    m_label->setMaximumHeight(86);
    setModule(ContentModule::kRules);
}

RuleSectionHeaderCell::RuleSectionHeaderCell(QWidget *parent)
    : TableViewCell(Style::Default, kReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    setSeparatorVisible(false);
    m_title = new Label(contentView());
    m_title->setFont(rowFont());
    m_title->setTextColor(Qt::white);
    // A long title (German ones are) wraps inside the row instead of
    // running off both sides.
    m_title->setNumberOfLines(0);
}

int RuleSectionHeaderCell::listHeight(int module)
{
    // Header height in the plain lists: 28 for tips, 25 otherwise.
    return module == kTipsModule ? 28 : 25;
}

int RuleSectionHeaderCell::heightFor(const QString &title, int oneLineHeight, int width)
{
    const QFontMetrics metrics(rowFont());
    // Room is the width less both margins, at least 1, so the measuring rectangle never has zero
    // or negative width.
    const int room = std::max(1, width - 2 * kTitleMargin);
    // The very tall rectangle lets the text wrap only at the width, so the height counts every
    // line.
    const int text = metrics.boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, title).height();
    // Only lines beyond the first add height; e.g. a title wrapping to two lines of 22 px gives
    // oneLineHeight + 22.
    return oneLineHeight + std::max(0, text - metrics.height());
}

void RuleSectionHeaderCell::setTitle(const QString &title, int module, int oneLineHeight, Placement placement)
{
    m_module = module;
    m_oneLineHeight = oneLineHeight;
    m_title->setText(title);
    // Left-aligned only for the LeftOnTipsBand placement on tips; every other case is centred.
    const bool left = placement == Placement::LeftOnTipsBand && module == kTipsModule;
    m_title->setAlignment(left ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    layoutContent();
    update();
}

QString RuleSectionHeaderCell::title() const
{
    return m_title->text();
}

// The strip below the band, oneLineHeight minus kBandHeight when that is positive, keeps its size;
// the band takes the rest of the cell height, never below zero. Other modules get an empty
// rectangle.
QRect RuleSectionHeaderCell::band() const
{
    if (m_module != kTipsModule)
        return {};
    // What the header grew by for more lines, the band grew by too.
    return QRect(0, 0, width(), std::max(0, height() - std::max(0, m_oneLineHeight - kBandHeight)));
}

void RuleSectionHeaderCell::layoutContent()
{
    TableViewCell::layoutContent();
    // On tips the title is centred vertically within the band; elsewhere it is centred within the
    // whole content view.
    const QRect area = m_module == kTipsModule ? band() : contentView()->rect();
    m_title->setGeometry(kTitleMargin, area.top(), contentView()->width() - 2 * kTitleMargin, area.height());
}

void RuleSectionHeaderCell::paintEvent(QPaintEvent *event)
{
    TableViewCell::paintEvent(event);
    if (m_module != kTipsModule)
        return; // transparent over the rules background
    QPainter painter(this);
    const QRect area = band();
    // A diagonal gradient from the band's top-left corner to its bottom-right corner.
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, QColor(0x44, 0x94, 0xff));
    gradient.setColorAt(1, QColor(0x7f, 0xb1, 0xff));
    painter.fillRect(area, gradient);
}
