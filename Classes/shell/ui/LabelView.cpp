/*
 * A widget that keeps one white, bold, 17-point plain-text label centred over its whole area.
 */
#include "LabelView.h"

#include "Fonts.h"

#include <QLabel>

LabelView::LabelView(QWidget *parent)
    : QWidget(parent)
{
    m_label = new QLabel(this);
    // Plain text, so a title containing markup is shown literally.
    m_label->setTextFormat(Qt::PlainText);
    m_label->setFont(Fonts::boldSystem(17));
    m_label->setAlignment(Qt::AlignCenter);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
    m_label->setGeometry(rect());
}

void LabelView::setTitle(const QString &title)
{
    m_label->setText(title);
}

void LabelView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The label is resized on every resize; it is not in a layout.
    m_label->setGeometry(rect());
}
