/*
 * Builds a row-shaped button over a 90% opaque white background. An icon sits 16 from the leading
 * edge and an arrow 16 from the trailing edge. The title fills the space between them with 16
 * gaps, and all three are centred vertically. The children let mouse events through so presses
 * reach the Button itself. setupValuesWithIconImage() fills them by image name and text.
 */
#include "RowButton.h"

#include "AnchorLayout.h"
#include "Fonts.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "UIHelper.h"

RowButton::RowButton(QWidget *parent)
    : Button(parent)
{
    m_icon = new ImageView(this);
    m_arrow = new ImageView(this);
    m_title = new Label(this);
    m_title->setFont(Fonts::system(18));
    for (QWidget *child :
        { static_cast<QWidget *>(m_icon), static_cast<QWidget *>(m_arrow), static_cast<QWidget *>(m_title) })
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // 0.9 × 255 is 229.5, which the int conversion truncates to 229.
    setBackgroundColor(QColor(255, 255, 255, int(0.9 * 255)));
    AnchorLayout::of(this);
    UIHelper::leadingConstraintToView(m_icon, Anchor::leading(this), 16);
    UIHelper::centerYConstraintToView(m_icon, this, 0);
    UIHelper::sizeConstraintToView(m_icon, m_iconSize);
    UIHelper::trailingConstraintToView(m_arrow, Anchor::trailing(this), -16);
    UIHelper::centerYConstraintToView(m_arrow, this, 0);
    UIHelper::sizeConstraintToView(m_arrow, m_arrowSize);
    // The title runs from 16 after the icon's trailing edge to 16 before the arrow's leading edge,
    // so its width follows the row's width.
    UIHelper::leadingConstraintToView(m_title, Anchor::trailing(m_icon), 16);
    UIHelper::trailingConstraintToView(m_title, Anchor::leading(m_arrow), -16);
    UIHelper::centerYConstraintToView(m_title, this, 0);
}

void RowButton::setupValuesWithIconImage(const QString &icon, const QString &arrow, const QString &title)
{
    m_icon->setImage(Image::named(icon));
    m_arrow->setImage(Image::named(arrow));
    m_title->setText(title);
}
