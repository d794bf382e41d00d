/*
 * Builds a fixed 200 x 40 title holding one centred plain-text label; setTitle and title go
 * straight to that label.
 */
#include "ZRNavigationTitleView.h"

#include "Fonts.h"

#include <QLabel>

#include <cmath>

ZRNavigationTitleView::ZRNavigationTitleView(QWidget *parent)
    : QWidget(parent)
{
    prepare();
}

void ZRNavigationTitleView::prepare()
{
    // The flag turns a second call into a no-op, so the label is made only once.
    if (m_prepared)
        return;
    m_prepared = true;
    setGeometry(0, 0, 200, 40);
    setFixedSize(200, 40);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);
    // Centred vertically: (40 - 30) * 0.5 puts the label 5 points from the top.
    m_label->setGeometry(0, int(std::lround((height() - 30) * 0.5)), 200, 30);
    m_label->setFont(Fonts::boldSystem(18));
    m_label->setAlignment(Qt::AlignCenter);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    m_label->setPalette(palette);
}

void ZRNavigationTitleView::setTitle(const QString &title)
{
    m_label->setText(title);
}

QString ZRNavigationTitleView::title() const
{
    return m_label->text();
}
