#include "LocationViewTableCell.h"

#include "ContentModule.h"
#include "Image.h"
#include "ImageView.h"
#include "Localization.h"
#include "RuleSearch.h"
#include "RulesShell.h"
#include "RulesYearManager.h"
#include "TableView.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

namespace {

constexpr int kTipsModule = 3;

QFont rowFont()
{
    QFont font;
    font.setBold(true);
    font.setPixelSize(18);
    return font;
}

// The label draws no background of its own, so the band shows through.
void setTextColor(QLabel *label, const QColor &color)
{
    if (label->palette().color(QPalette::WindowText) == color)
        return;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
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
    m_label = new QLabel(contentView());
    m_label->setFont(rowFont());
    m_label->setWordWrap(true);
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_icon = new ImageView(contentView());
    m_icon->setContentMode(ImageView::ContentMode::AspectFit);
    m_icon->setBackgroundColor(Qt::transparent);
    setModule(ContentModule::kRules);
}

void LocationViewTableCell::setModule(int module)
{
    m_module = module;
    // Rows on a coloured band read white; rows on white read black. Through
    // the palette: a style sheet per row would be parsed again for every new
    // row of a search's results.
    setTextColor(m_label, m_bandColor == QColor(Qt::white) ? Qt::black : Qt::white);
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

QColor LocationViewTableCell::colorFromHex(const QString &hex, int module)
{
    bool ok = false;
    const uint value = hex.mid(1).toUInt(&ok, 16);
    QColor colour = ok ? QColor((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff) : QColor(Qt::black);
    colour.setAlphaF(module == kTipsModule ? 1.0 : 0.9);
    return colour;
}

void LocationViewTableCell::setColor(const QString &hex)
{
    m_bandColor = colorFromHex(hex, m_module);
    setModule(m_module);
    update();
}

void LocationViewTableCell::setIcon(const QString &name, int module)
{
    m_icon->setImage(QPixmap());
    if (name.isEmpty())
        return;
    if (module == kTipsModule)
        m_icon->setImage(Image::named(name));
    else
        m_icon->setCachedImageWithName(cachedIconName(name, module));
}

QString LocationViewTableCell::cachedIconName(const QString &name, int module) const
{
    return RulesYearManager::actualImageName(name, module);
}

DetailViewTableCell *DetailViewTableCell::forItem(
    TableView *table, const rules::BookItemSummary &item, int module)
{
    auto *cell = qobject_cast<DetailViewTableCell *>(table->dequeueReusableCell(kReuseIdentifier));
    if (!cell)
        cell = new DetailViewTableCell;
    cell->setModule(module);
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
        m_icon->setGeometry(4, 4, 72, 72);
        m_label->setGeometry(90, 5, qMax(0, w - 90 - 10), 70);
    } else {
        m_icon->setGeometry(0, 0, 118, 86);
        m_label->setGeometry(140, 0, qMax(0, w - 140 - 10), 86);
    }
}

void LocationViewTableCell::paintEvent(QPaintEvent *event)
{
    TableViewCell::paintEvent(event);
    QPainter painter(this);
    const int band = m_module == kTipsModule ? 80 : 86;
    painter.fillRect(QRect(0, 0, width(), band), m_bandColor);
}

DetailViewTableCell::DetailViewTableCell(QWidget *parent)
    : LocationViewTableCell(kReuseIdentifier, parent)
{
    m_bandColor = Qt::white;
    m_label->setMaximumHeight(86);
    setModule(ContentModule::kRules);
}

RuleSectionHeaderCell::RuleSectionHeaderCell(QWidget *parent)
    : TableViewCell(Style::Default, kReuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(Qt::transparent);
    setSeparatorVisible(false);
    m_title = new QLabel(contentView());
    QFont font;
    font.setBold(true);
    font.setPixelSize(18);
    m_title->setFont(font);
    setTextColor(m_title, Qt::white);
    // A long title (German ones are) wraps inside the row instead of
    // running off both sides.
    m_title->setWordWrap(true);
}

void RuleSectionHeaderCell::setTitle(const QString &title, int module)
{
    m_module = module;
    m_title->setText(title);
    m_title->setAlignment(module == kTipsModule ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
    layoutContent();
    update();
}

QString RuleSectionHeaderCell::title() const
{
    return m_title->text();
}

void RuleSectionHeaderCell::layoutContent()
{
    TableViewCell::layoutContent();
    const int margin = 10;
    m_title->setGeometry(margin, 0, contentView()->width() - 2 * margin, contentView()->height());
}

void RuleSectionHeaderCell::paintEvent(QPaintEvent *event)
{
    TableViewCell::paintEvent(event);
    if (m_module != kTipsModule)
        return; // transparent over the rules background
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x44, 0x94, 0xff));
    gradient.setColorAt(1, QColor(0x7f, 0xb1, 0xff));
    painter.fillRect(rect(), gradient);
}
