#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QWidget>

class BarButtonItem;

// A bar of items (buttons, fixed and flexible spaces) as screens place at
// their top or bottom. Items are not owned. Main thread only.
class Toolbar : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kHeight = 44;

    explicit Toolbar(QWidget *parent = nullptr);

    void setItems(const QList<BarButtonItem *> &items);
    QList<BarButtonItem *> items() const;
    void setBarTintColor(const QColor &color);
    void setTintColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    QList<QPointer<BarButtonItem>> m_items;
    QColor m_barTint { 247, 247, 247 };
    QColor m_tint { 0, 122, 255 };
};
