#pragma once

#include "FocusMark.h"

#include <QKeyEvent>
#include <QPainter>

// What every button with the focus mark answers, whichever Qt button it is
// built on.
class FocusMarkedControl
{
public:
    virtual ~FocusMarkedControl() = default;
    virtual bool showsFocusMark() const = 0;
};

// One of Qt's buttons (a QToolButton, a QPushButton) with the keyboard
// behaviour of the app's own touch controls: Tab gives it the focus, Space
// and Return press it, and the focus mark shows over its face while the
// focus came from the keyboard. Main thread only.
template <typename Base>
class FocusMarkedButton : public Base, public FocusMarkedControl
{
public:
    using Base::Base;

    bool showsFocusMark() const override { return m_focusMark.isShown(this); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        Base::paintEvent(event);
        if (showsFocusMark()) {
            QPainter painter(this);
            FocusMark::paint(painter, this->rect());
        }
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        if (FocusMark::isReturn(event) && this->hasFocus()) {
            if (!event->isAutoRepeat() && this->isEnabled())
                this->click();
            return;
        }
        Base::keyPressEvent(event);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_focusMark.pointerPressed();
        this->update();
        Base::mousePressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        m_focusMark.focusIn(event);
        this->update();
        Base::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        m_focusMark.focusOut(event);
        this->update();
        Base::focusOutEvent(event);
    }

private:
    FocusMark m_focusMark;
};
