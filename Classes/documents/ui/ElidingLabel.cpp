/*
 * Keeps the full text apart from the text shown and elides it again on every setText and every
 * resize, so the shown text always fits the present contents width.
 */
#include "ElidingLabel.h"

#include <QFontMetrics>

ElidingLabel::ElidingLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void ElidingLabel::setText(const QString &text)
{
    m_text = text;
    elide();
}

QString ElidingLabel::shownText() const
{
    return QLabel::text();
}

QSize ElidingLabel::minimumSizeHint() const
{
    // Any width: the text gives way instead of the layout.
    return QSize(0, QLabel::minimumSizeHint().height());
}

QSize ElidingLabel::sizeHint() const
{
    // The margins are added so that the full text fits without eliding at the preferred width.
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(m_text) + margins.left() + margins.right(),
        QLabel::sizeHint().height());
}

void ElidingLabel::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidingLabel::elide()
{
    // std::max keeps the width from going below zero when the margins are wider than the label.
    QLabel::setText(fontMetrics().elidedText(m_text, Qt::ElideRight, std::max(0, contentsRect().width())));
}
