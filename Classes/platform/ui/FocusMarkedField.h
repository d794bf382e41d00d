#pragma once

#include "FocusMark.h"
#include "FocusMarkedButton.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

// A text field without a frame of its own (set in a row that draws the
// field's box) that shows the app's focus mark while the keys brought the
// focus to it: its text cursor alone is hardly seen from across a form.
// Main thread only.
class FocusMarkedField : public QLineEdit, public FocusMarkedControl
{
public:
    explicit FocusMarkedField(QWidget *parent = nullptr)
        : QLineEdit(parent)
    {
        // Tells a check of the drawn screen that this field has a frame to
        // measure, unlike fields marked by their cursor alone.
        setProperty(kDrawsFocusMark, true);
    }

    static constexpr const char *kDrawsFocusMark = "drawsFocusMark";

    bool showsFocusMark() const override { return m_focusMark.isShown(this); }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QLineEdit::paintEvent(event);
        if (showsFocusMark()) {
            QPainter painter(this);
            FocusMark::paint(painter, rect());
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        m_focusMark.pointerPressed();
        update();
        QLineEdit::mousePressEvent(event);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        m_focusMark.focusIn(event);
        update();
        QLineEdit::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        m_focusMark.focusOut(event);
        update();
        QLineEdit::focusOutEvent(event);
    }

private:
    FocusMark m_focusMark;
};
