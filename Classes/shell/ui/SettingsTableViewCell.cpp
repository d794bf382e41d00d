/*
 * A table row that hides the base cell's own text labels behind a bold label with a fixed place.
 * It shows selection as a checkmark accessory, and m_checked mirrors that accessory so checkmark()
 * can read it back.
 */
#include "SettingsTableViewCell.h"

#include "Fonts.h"

#include <QLabel>

SettingsTableViewCell::SettingsTableViewCell(Style style, const QString &reuseIdentifier, QWidget *parent)
    : TableViewCell(style, reuseIdentifier, parent)
{
    setSelectionStyle(SelectionStyle::Gray);
    m_label = new QLabel(contentView());
    m_label->setTextFormat(Qt::PlainText);
    // Fixed coordinates in the content view; the label does not follow the cell's width.
    m_label->setGeometry(20, 4, 240, 25);
    m_label->setFont(Fonts::boldSystem(18));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    textLabel()->hide();
    detailTextLabel()->hide();
}

void SettingsTableViewCell::layoutContent()
{
    TableViewCell::layoutContent();
    // Hidden again after every base layout pass, so only m_label shows whatever that pass does to
    // them.
    textLabel()->hide();
    detailTextLabel()->hide();
}

void SettingsTableViewCell::setLabel(const QString &text)
{
    m_label->setText(text);
}

void SettingsTableViewCell::setCheckmark(bool checked)
{
    m_checked = checked;
    setAccessoryType(checked ? Accessory::Checkmark : Accessory::None);
}
