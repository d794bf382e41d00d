#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class TabBarItem;

// The bar at the bottom of a tab bar controller: one button per item
// (picture over title), the selected one in the tint colour. Items are not
// owned. Main thread only.
class TabBar : public QWidget
{
    Q_OBJECT

public:
    enum class BarStyle { Default, Black };
    static constexpr int kHeight = 49;

    explicit TabBar(QWidget *parent = nullptr);

    void setItems(const QList<TabBarItem *> &items);
    int count() const { return int(m_items.size()); }
    TabBarItem *item(int index) const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    void setBarStyle(BarStyle style);
    void setBarTintColor(const QColor &color);
    void setTintColor(const QColor &color);
    void setUnselectedItemTintColor(const QColor &color);
    void setBackgroundColor(const QColor &color);
    // Kept as state: the bar is always drawn opaque.
    void setTranslucent(bool translucent) { m_translucent = translucent; }
    bool isTranslucent() const { return m_translucent; }
    QColor barTintColor() const { return m_barTint; }

Q_SIGNALS:
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    BarStyle m_style = BarStyle::Default;
    QColor m_barTint;
    QColor m_background;
    QColor m_tint { 0, 122, 255 };
    QColor m_unselected { 146, 146, 146 };
    bool m_translucent = true;
};
