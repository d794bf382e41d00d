#pragma once

#include "FocusMark.h"

#include <QAbstractButton>
#include <QColor>
#include <QFontMetricsF>
#include <QMap>
#include <QPixmap>

// A push button whose title, title colour, picture and background picture
// are set per state (normal, highlighted while pressed, disabled, selected);
// a state without its own value shows the normal one. Background pictures
// stretch with fixed caps. clicked() is the touch-up-inside. The keyboard
// presses it too: Tab gives it the focus, Space (on release) and Return
// click it, and a focus mark is drawn while the focus came from the
// keyboard. Main thread only.
class Button : public QAbstractButton
{
    Q_OBJECT

public:
    enum State { Normal = 0, Highlighted = 1, Disabled = 2, Selected = 4 };

    explicit Button(QWidget *parent = nullptr);

    void setTitle(const QString &title, State state = Normal);
    QString title(State state = Normal) const;
    void setTitleColor(const QColor &color, State state = Normal);
    QColor titleColor(State state = Normal) const;
    void setImage(const QPixmap &image, State state = Normal);
    void setBackgroundImage(const QPixmap &image, State state = Normal, int leftCap = 0, int topCap = 0);
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return m_background; }

    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);

    // The state shown now and what it shows.
    State currentState() const;
    QString currentTitle() const;
    QColor currentTitleColor() const;
    // The current title as drawn at the button's width: elided only when the
    // whole title does not fit.
    QString shownTitle() const;

    QSize sizeHint() const override;

    // The keyboard focus mark is drawn.
    bool showsFocusMark() const { return m_focusMark.isShown(this); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // Measured with the font the title is painted with, on this button.
    QFontMetricsF titleMetrics() const;
    QSize imageSize(State state) const;
    // Room for the title beside the picture.
    qreal titleRoom(State state) const;

    template <typename T> T forState(const QMap<int, T> &map, State state) const
    {
        return map.contains(state) ? map.value(state) : map.value(Normal);
    }

    QMap<int, QString> m_titles;
    QMap<int, QColor> m_colors;
    QMap<int, QPixmap> m_images;
    QMap<int, QPixmap> m_backgrounds;
    int m_leftCap = 0;
    int m_topCap = 0;
    QColor m_background;
    bool m_selected = false;
    FocusMark m_focusMark;
};
