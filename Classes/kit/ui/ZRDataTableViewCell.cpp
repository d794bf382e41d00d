/*
 * A table cell with a thumbnail, a two-line bold title and hidden info and date labels, made once
 * in prepare. The title grows with the content view, applyData fills it from a data record, and
 * highlighting passes to every label.
 */
#include "ZRDataTableViewCell.h"

#include "Fonts.h"
#include "ImageView.h"
#include "Label.h"
#include "ZRGraphicsUtility.h"

#include <QLabel>

ZRDataTableViewCell::ZRDataTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    prepare();
}

void ZRDataTableViewCell::prepare()
{
    // Black text turns white when the cell is highlighted.
    const QColor black = ZRGraphicsUtility::colorFromHexRGB(QStringLiteral("000000"));
    m_thumbnail = new ImageView(contentView());
    m_thumbnail->setContentMode(ImageView::ContentMode::AspectFill);
    m_thumbnail->setGeometry(5, 5, 30, 30);
    m_title = new Label(contentView());
    m_title->setNumberOfLines(2);
    m_title->setTextColor(black);
    m_title->setHighlightedTextColor(Qt::white);
    m_title->setFont(Fonts::named(QStringLiteral("Helvetica-Bold"), 16));
    m_title->setGeometry(50, 5, 270, 50);
    m_info = new Label(contentView());
    m_info->setNumberOfLines(2);
    m_info->setTextColor(black);
    m_info->setHighlightedTextColor(Qt::white);
    m_info->setFont(Fonts::named(QStringLiteral("Helvetica"), 12));
    m_info->hide();
    m_date = new Label(contentView());
    m_date->setTextColor(black);
    m_date->setHighlightedTextColor(Qt::white);
    m_date->setFont(Fonts::named(QStringLiteral("Helvetica"), 11));
    m_date->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_date->hide();
    // The standard labels of the platform cell are not used by this layout.
    textLabel()->hide();
    detailTextLabel()->hide();
    setSelectionStyle(SelectionStyle::Gray);
    setAccessoryType(Accessory::DisclosureIndicator);
    setBackgroundColor(Qt::white);
}

void ZRDataTableViewCell::layoutContent()
{
    TableViewCell::layoutContent();
    // Nothing is placed until prepare has made the labels.
    if (!m_title)
        return;
    // The standard labels are hidden again after the base layout.
    textLabel()->hide();
    detailTextLabel()->hide();
    // Flexible width and height against the 320 x 44 the cell is made with.
    const int extraWidth = contentView()->width() - 320;
    const int extraHeight = contentView()->height() - 44;
    m_title->setGeometry(50, 5, std::max(0, 270 + extraWidth), std::max(0, 50 + extraHeight));
}

void ZRDataTableViewCell::applyData(const ZRDataItem::Ptr &record)
{
    m_record = record;
    // A null record clears both texts. The thumbnail is always emptied, even for a valid record.
    m_title->setText(record ? record->stringProperty(QStringLiteral("title")) : QString());
    m_info->setText(record ? record->stringProperty(QStringLiteral("info")) : QString());
    m_thumbnail->setImage(QPixmap());
}

void ZRDataTableViewCell::setTextForTitle(const QString &text)
{
    m_title->setText(text);
}

void ZRDataTableViewCell::setTextForInfo(const QString &text)
{
    m_info->setText(text);
}

void ZRDataTableViewCell::setHighlighted(bool highlighted)
{
    TableViewCell::setHighlighted(highlighted);
    for (Label *label : { m_title, m_info, m_date }) {
        // Null checks cover labels that have not been made yet.
        if (label)
            label->setHighlighted(highlighted);
    }
}
