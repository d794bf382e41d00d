#pragma once

#include <QRect>

class QFocusEvent;
class QKeyEvent;
class QPainter;
class QWidget;

// The mark that tells a keyboard user which control has the focus: shown
// while the control has a focus that came from the keyboard (Tab, Backtab,
// a shortcut), never after a click or a tap, and kept as it was while the
// window goes to the back or an alert shows over the control. A control keeps one, feeds it
// its focus and pointer presses and paints it last. Main thread only.
class FocusMark
{
public:
    void focusIn(const QFocusEvent *event);
    void focusOut(const QFocusEvent *event);
    // A pointer user needs no mark; one who moves with the keys does.
    void pointerPressed() { m_fromKeyboard = false; }
    void keysUsed() { m_fromKeyboard = true; }
    bool isShown(const QWidget *control) const;

    // Return or Enter without a modifier: the key that presses a control.
    static bool isReturn(const QKeyEvent *event);

    // Paints the mark inside box: white on a dark outline, so that it shows
    // on light and dark faces alike.
    static void paint(QPainter &painter, const QRect &box);

private:
    bool m_fromKeyboard = false;
};
