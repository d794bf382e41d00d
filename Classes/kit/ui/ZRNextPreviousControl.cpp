/*
 * Builds an 80 x 40 control with two picture buttons around a title and keeps the buttons' enabled
 * state in step with the delegate. update asks the delegate both questions. Each tap first tells
 * the delegate to move, then runs update, and a new title also runs update. Without a delegate
 * both buttons stay disabled and taps change nothing.
 */
#include "ZRNextPreviousControl.h"

#include "Button.h"
#include "Fonts.h"
#include "Image.h"

#include <QLabel>

#include <cmath>

ZRNextPreviousControl::ZRNextPreviousControl(QWidget *parent)
    : QWidget(parent)
{
    prepare();
}

void ZRNextPreviousControl::prepare()
{
    if (m_prepared)
        return;
    m_prepared = true;
    setGeometry(0, 0, 80, 40);
    setFixedSize(80, 40);
    m_title = new QLabel(this);
    m_title->setTextFormat(Qt::PlainText);
    m_title->setGeometry(25, int(std::lround((40 - 30) * 0.5)), 70, 30);
    m_title->setFont(Fonts::boldSystem(18));
    m_title->setAlignment(Qt::AlignCenter);
    const QPixmap previous = Image::named(QStringLiteral("NavPrev"));
    const QPixmap next = Image::named(QStringLiteral("NavNext"));
    const QSize previousSize = previous.deviceIndependentSize().toSize();
    const QSize nextSize = next.deviceIndependentSize().toSize();
    m_left = new Button(this);
    m_left->setImage(previous);
    // Each button takes its picture's size and is centred vertically: a picture 20 points tall
    // sits at (40 - 20) * 0.5 = 10.
    m_left->setGeometry(
        0, int(std::lround((40 - previousSize.height()) * 0.5)), previousSize.width(), previousSize.height());
    m_right = new Button(this);
    m_right->setImage(next);
    // The right button's x is 80 minus its width, so it sits flush with the right edge.
    m_right->setGeometry(80 - nextSize.width(), int(std::lround((40 - nextSize.height()) * 0.5)),
        nextSize.width(), nextSize.height());
    connect(m_left, &Button::clicked, this, &ZRNextPreviousControl::left);
    connect(m_right, &Button::clicked, this, &ZRNextPreviousControl::right);
}

void ZRNextPreviousControl::setTitle(const QString &title)
{
    m_title->setText(title);
    update();
}

void ZRNextPreviousControl::update()
{
    // With no delegate the && short-circuits, so the button is disabled and the delegate is never
    // called.
    m_left->setEnabled(m_delegate && m_delegate->nextPreviousControlCanGoToPrevious());
    m_right->setEnabled(m_delegate && m_delegate->nextPreviousControlCanGoToNext());
    // The base QWidget::update then schedules the repaint.
    QWidget::update();
}

void ZRNextPreviousControl::left()
{
    if (m_delegate)
        m_delegate->nextPreviousControlGoToPrevious();
    update();
}

void ZRNextPreviousControl::right()
{
    if (m_delegate)
        m_delegate->nextPreviousControlGoToNext();
    update();
}
