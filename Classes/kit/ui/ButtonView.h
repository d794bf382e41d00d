#pragma once

#include "FocusMark.h"
#include "GuardedDelegate.h"

#include <QFont>
#include <QWidget>

class ButtonView;

// What a ButtonView tells its target when a touch ends.
class ButtonViewTarget
{
public:
    virtual ~ButtonViewTarget() = default;
    virtual void buttonClick(ButtonView *view) = 0;
};

// A touch area drawn as white text between its side margins, cut at the end
// while pressed and in the middle otherwise. Every touch that ends - on the
// view or off it - is a click. The keyboard reaches it too: Tab gives it
// focus, Space (on release) and Return click, and a focus mark is drawn
// while the focus came from the keyboard, never after a mouse click. Its
// text is its accessible name. The target is not owned (guarded when it is
// a QObject). Main thread only.
class ButtonView : public QWidget
{
    Q_OBJECT

public:
    explicit ButtonView(QWidget *parent = nullptr);

    QString label() const { return m_label; }
    // Also the accessible name.
    void setLabel(const QString &label);
    // Off when a face beneath draws the text (the label then only names
    // the view for screen readers and the focus mark).
    void setDrawsLabel(bool draws);
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    bool dark() const { return m_dark; }
    void setDark(bool dark) { m_dark = dark; }
    void setTarget(ButtonViewTarget *target) { m_target.set(target); }
    void setMargins(int top, int left, int right);
    bool isPressed() const { return m_pressed; }
    // The text as drawn now (elided to fit).
    QString shownText() const;
    // The focus mark is drawn (keyboard focus).
    bool showsFocusMark() const { return m_focusMark.isShown(this); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    QRect textBox() const;
    void click();

    QString m_label;
    QFont m_font;
    bool m_dark = false;
    bool m_pressed = false;
    bool m_drawsLabel = true;
    FocusMark m_focusMark;
    int m_topMargin = 0;
    int m_leftMargin = 0;
    int m_rightMargin = 0;
    GuardedDelegate<ButtonViewTarget> m_target;
};
