#pragma once

#include "NavigationItem.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class BarButtonItem;
class QHBoxLayout;
class QLabel;

// The bar at the top of a navigation controller: the top screen's title (or
// title view) in the middle, its bar buttons at the sides, and a back button
// when a screen lies below and the top one puts nothing at the left. The
// look: bar colour, tint (buttons), title colour and the black bar style.
// Main thread only.
class NavigationBar : public QWidget
{
    Q_OBJECT

public:
    enum class BarStyle { Default, Black };
    static constexpr int kHeight = 44;

    explicit NavigationBar(QWidget *parent = nullptr);

    // The item on top and the one below it (nullptr for none).
    void setItems(NavigationItem *top, NavigationItem *back);
    NavigationItem *topItem() const { return m_top; }
    NavigationItem *backItem() const { return m_back; }

    BarStyle barStyle() const { return m_barStyle; }
    void setBarStyle(BarStyle style);
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor &color);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor &color);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);
    // Kept as state: the bar is always drawn opaque.
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }

    // The back button when shown (tests tap it), else nullptr.
    QWidget *backButton() const { return m_backButton; }
    // The title shown (the title view's own text is not included).
    QString titleText() const;

Q_SIGNALS:
    void backRequested();

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void placeTitle();

    QPointer<NavigationItem> m_top;
    QPointer<NavigationItem> m_back;
    BarStyle m_barStyle = BarStyle::Default;
    QColor m_barTint;
    QColor m_tint { 0, 122, 255 };
    QColor m_titleColor;
    bool m_translucent = true;
    QWidget *m_left = nullptr;
    QWidget *m_right = nullptr;
    // The whole title; the label shows it elided to the room it has.
    QString m_fullTitle;
    QLabel *m_title = nullptr;
    QPointer<QWidget> m_titleView;
    QPointer<QWidget> m_backButton;
};
