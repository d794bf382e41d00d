/*
 * Draws a busy spinner of twelve spokes. A timer running between startAnimating and stopAnimating
 * advances m_step every 80 ms and repaints, and paintEvent fades each spoke by how far it lies
 * behind that step. Stopping hides the widget only while hidesWhenStopped is set.
 */
#include "ActivityIndicator.h"

#include <QPainter>
#include <QTimer>

ActivityIndicator::ActivityIndicator(Style style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
    , m_color(style == Style::Gray ? QColor(128, 128, 128) : QColor(Qt::white))
{
    // One lap of twelve steps takes 960 ms.
    m_timer = new QTimer(this);
    m_timer->setInterval(80);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % 12;
        update();
    });
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ActivityIndicator::startAnimating()
{
    m_animating = true;
    m_timer->start();
    show();
}

void ActivityIndicator::stopAnimating()
{
    m_animating = false;
    m_timer->stop();
    if (m_hidesWhenStopped)
        hide();
}

void ActivityIndicator::setHidesWhenStopped(bool hides)
{
    m_hidesWhenStopped = hides;
    setVisible(m_animating || !hides);
}

void ActivityIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize ActivityIndicator::sizeHint() const
{
    return m_style == Style::WhiteLarge ? QSize(37, 37) : QSize(20, 20);
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    painter.translate(width() / 2.0, height() / 2.0);
    const double inner = side * 0.22;
    const double outer = side * 0.48;
    for (int i = 0; i < 12; ++i) {
        QColor color = m_color;
        // At step 0, spoke 0 is faintest (alpha 0.25) and spoke 11 is full (11/11 gives 1.0), so
        // the bright spoke moves clockwise as m_step grows.
        color.setAlphaF(0.25 + 0.75 * (((i - m_step + 12) % 12) / 11.0));
        painter.setPen(QPen(color, std::max(1.5, side / 12), Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(QPointF(0, -inner), QPointF(0, -outer));
        painter.rotate(30);
    }
}
